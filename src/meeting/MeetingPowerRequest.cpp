/*
 * Holds at most one keep-awake request: acquire asks the platform only when none is held, and
 * release empties the handle before withdrawing, whatever that reports.
 */
#include "meeting/MeetingPowerRequest.h"

#include "platform/KeepAwake.h"

#include <utility>

namespace corvane
{

// Defined here because the header only declares KeepAwake, and the unique_ptr needs the full type
// to delete it.
MeetingPowerRequest::MeetingPowerRequest() = default;
MeetingPowerRequest::~MeetingPowerRequest() = default;

bool MeetingPowerRequest::acquire()
{
    if (handle == nullptr)
        handle = platform::KeepAwake::request ("Corvane", "Corvane: active music meeting");

    return handle != nullptr;
}

bool MeetingPowerRequest::release()
{
    const auto held = std::exchange (handle, nullptr);
    return held == nullptr || held->withdraw();
}

} // namespace corvane
