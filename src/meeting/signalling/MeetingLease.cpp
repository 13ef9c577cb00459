/*
 * Turns the server's lease lengths into a deadline on the audio bridge, and runs a thread that
 * reports once when it has passed. The meeting thread calls pollStarted(), renew() and pollEnded()
 * in that order, because a new deadline counts from the start of the poll.
 */
#include "meeting/signalling/MeetingLease.h"

#include "meeting/messages/MessageValues.h"
#include "meeting/signalling/SignallingClient.h"
#include "platform/Threads.h"

#include <algorithm>

namespace corvane
{
namespace
{
using namespace std::chrono_literals;

constexpr double maxLeaseMs = 15000.0;
constexpr std::int64_t nsPerMs = 1'000'000;
constexpr std::int64_t graceNs = std::chrono::nanoseconds (SignallingClient::requestTimeLimit).count();
constexpr auto watchInterval = 10ms;

// A lease of 20000 ms counts as 15000 ms, and a negative one as 0.
std::int64_t leaseNs (const juce::var& leaseMs)
{
    auto ms = 0.0;
    readNumber (leaseMs, ms);
    return std::int64_t (std::clamp (ms, 0.0, maxLeaseMs)) * nsPerMs;
}
} // namespace

MeetingLease::MeetingLease (MeetingAudioBridge& audioBridge, std::int64_t requestedAtNs, const juce::var& leaseMs,
                            std::function<void()> onExpiry)
    : bridge (audioBridge)
{
    bridge.leaseDeadlineNs = requestedAtNs + leaseNs (leaseMs);
    watchdog = std::jthread ([this, onExpiry] (const std::stop_token& stop) { watch (stop, onExpiry); });

    // Last, so that a watchdog that fails to start leaves the bridge closed.
    ++bridge.epoch;
    bridge.live = true;
}

MeetingLease::~MeetingLease()
{
    // The watchdog may still be running here. It is the last member, so it is joined before the
    // atomics that it reads are destroyed.
    bridge.live = false;
}

void MeetingLease::pollStarted()
{
    pollStartNs = steadyNowNs();
    leaseGraceUntilNs = pollStartNs + graceNs;
}

void MeetingLease::renew (const juce::var& leaseMs)
{
    const auto length = leaseNs (leaseMs);

    // With a lease of 3000 ms, an answer 3.5 s after the poll began changes nothing, though it
    // kept within the 4 s limit.
    if (steadyNowNs() < pollStartNs + std::min (length, graceNs))
        bridge.leaseDeadlineNs = pollStartNs + length;
}

void MeetingLease::pollEnded()
{
    leaseGraceUntilNs = 0;
}

void MeetingLease::watch (const std::stop_token& stop, const std::function<void()>& onExpiry)
{
    platform::setCurrentThreadName ("Corvane lease");

    for (; ! stop.stop_requested(); std::this_thread::sleep_for (watchInterval))
    {
        // The grace is read before the deadline, as a poll renews the deadline before it withdraws the grace.
        if (const auto now = steadyNowNs(); bridge.live && now >= leaseGraceUntilNs && now >= bridge.leaseDeadlineNs)
        {
            // Set before the callback, so that a thread woken by onExpiry already finds
            // hasExpired() true.
            expired = true;
            onExpiry();
            return;
        }
    }
}
} // namespace corvane
