#pragma once

#include <string_view>

namespace corvane::platform
{

/** Names the calling thread for debuggers and process monitors.
    Where the system allows only short names, a leading "Corvane " is dropped before the end is. */
void setCurrentThreadName (std::string_view name);

/** Asks for real-time scheduling of the calling thread: of the system, and where it refuses an ordinary user,
    of the desktop's broker of real-time rights. False when both refuse, which is no error: the thread goes on at
    its normal priority. It may wait for a system service, so a thread asks once as it starts, and an audio
    callback with its first block. */
bool requestRealtimePriority();

} // namespace corvane::platform
