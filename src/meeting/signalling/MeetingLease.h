#pragma once

#include "audio/MeetingAudioBridge.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace corvane
{
/** The server's permission to exchange audio, which every answered poll extends.

    The bridge is live from construction to destruction, and stops the audio by itself at the deadline. A watchdog
    thread then ends the meeting too, wherever the meeting thread is held up. Used by the meeting thread.

    A lease is the "leaseMs" of a reply, limited to 15 s. It counts from before the request, so that it never ends
    later here than on the server. */
class MeetingLease
{
public:
    /** `onExpiry` is called at most once, on the watchdog's thread. */
    MeetingLease (MeetingAudioBridge&, std::int64_t requestedAtNs, const juce::var& leaseMs,
                  std::function<void()> onExpiry);
    ~MeetingLease();

    /** Holds the watchdog back for as long as a request may take: the poll may yet bring a renewal. */
    void pollStarted();
    /** Extends the lease, unless the answer to that poll came too late to be believed. */
    void renew (const juce::var& leaseMs);
    void pollEnded();

    /** False once the deadline has passed or the meeting has been stopped. */
    bool holds() const { return bridge.isLive(); }

    /** True when it was the watchdog that stopped the meeting. */
    bool hasExpired() const { return expired; }

private:
    void watch (const std::stop_token&, const std::function<void()>& onExpiry);

    MeetingAudioBridge& bridge;
    std::int64_t pollStartNs = 0;
    std::atomic<std::int64_t> leaseGraceUntilNs { 0 };
    std::atomic<bool> expired { false };
    std::jthread watchdog;
};
} // namespace corvane
