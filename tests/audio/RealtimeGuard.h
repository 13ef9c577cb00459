#pragma once

#include <functional>

namespace corvane::test
{

/** What code that runs on the audio thread must never do. */
struct RealtimeViolations
{
    int heapCalls = 0;     ///< allocations and releases, by any route
    int blockingLocks = 0; ///< a mutex that was only tried does not count
};

/** Runs the work and counts what it did on the calling thread. */
RealtimeViolations countRealtimeViolations (const std::function<void()>& work);

} // namespace corvane::test
