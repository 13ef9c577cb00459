/*
 * Polls a condition every 5 ms until it holds or the time is up. Both public functions share one
 * loop and differ only in whether JUCE's messages are dispatched between two polls.
 */
#include "support/Wait.h"

#include "core/SteadyClock.h"

#include <juce_events/juce_events.h>

#include <thread>

namespace corvane::test
{

namespace
{
bool wait (const std::function<bool()>& condition, std::chrono::milliseconds timeout, bool handleMessages)
{
    constexpr auto interval = 5ms;

    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of zero.
    for (const auto deadline = SteadyClock::now() + timeout; ! condition();)
    {
        if (SteadyClock::now() > deadline)
            return false;

        // Any other thread must not run the dispatch loop, so it sleeps instead.
        if (handleMessages && juce::MessageManager::existsAndIsCurrentThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (static_cast<int> (interval.count()));
        else
            std::this_thread::sleep_for (interval);
    }

    return true;
}
} // namespace

bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return wait (condition, timeout, true);
}

bool waitHoldingMessages (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return wait (condition, timeout, false);
}

} // namespace corvane::test
