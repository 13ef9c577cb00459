#pragma once

#include "meeting/signalling/Credentials.h"
#include "meeting/signalling/MeetingLease.h"
#include "meeting/signalling/SignallingClient.h"

#include <chrono>
#include <functional>
#include <optional>

namespace corvane
{
/** How a meeting ended. */
struct MeetingEnd
{
    static MeetingEnd left();
    /** A failure whose particulars are in the snapshot's lastError. */
    static MeetingEnd broken();

    juce::String status;
    bool failed = false;
};

/** An admitted client's conversation with the server, round after round: post the waiting signals, poll for events,
    refresh what is due. It runs on the meeting thread and knows nothing of peer connections. */
class SignallingLoop
{
public:
    /** Called on the meeting thread; the loop goes on when the call returns. */
    struct Listener
    {
        std::function<void (const juce::var& event)> handleEvent; ///< each event once, in the server's order
        std::function<void (const std::string& participantId)> signalRefused;
        std::function<void (const juce::var& iceServers)> updateIceServers;
        std::function<void()> collectStats;
    };

    /** TURN credentials are issued for a limited time, so they are fetched anew at this interval. */
    static constexpr std::chrono::minutes defaultIceRefreshInterval { 30 };

    SignallingLoop (SignallingClient&, MeetingLease&, SnapshotStore&, Credentials, Listener,
                    SteadyClock::duration iceRefreshInterval = defaultIceRefreshInterval);

    /** Returns when the client is stopped, the lease is lost or the server ends the meeting. */
    MeetingEnd run();

private:
    bool goesOn() const;
    void runRound();
    void sendSignals();
    SignallingClient::Response poll();
    void handlePollReply (const SignallingClient::Response&);
    void handleEvents (const juce::Array<juce::var>& events);
    void runPeriodicWork();

    SignallingClient& client;
    MeetingLease& lease;
    SnapshotStore& snapshots;
    const Credentials credentials;
    const Listener listener;
    const SteadyClock::duration iceRefreshInterval;

    std::optional<MeetingEnd> end; ///< set by the reply that ends the meeting
    std::int64_t lastSequence = 0;
    bool interruptible = true;
    bool retry = false;
    SteadyClock::time_point lastStats = SteadyClock::now();
    SteadyClock::time_point nextIce = SteadyClock::now() + iceRefreshInterval;
};
} // namespace corvane
