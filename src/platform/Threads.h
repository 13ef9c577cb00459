#pragma once

#include <string_view>

namespace corvane::platform
{

/** Names the calling thread for debuggers and process monitors.
    Where the system allows only short names, a leading "Corvane " is dropped before the end is. */
void setCurrentThreadName (std::string_view name);

/** Asks for real-time scheduling of the calling thread. False when the system refuses, which is no error:
    the thread goes on at its normal priority. */
bool requestRealtimePriority();

} // namespace corvane::platform
