#pragma once

#include "audio/MeetingAudioBridge.h"
#include "meeting/DiagnosticReporter.h"
#include "meeting/SnapshotStore.h"
#include "meeting/signalling/HttpStatus.h"
#include "meeting/signalling/SignalOutbox.h"
#include "platform/HttpClient.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <stop_token>

namespace corvane
{
/** The only way to the meeting server: one JSON request at a time, bounded in time and size, each accounted for in
    the snapshot and the diagnostics. The meeting thread makes the requests. */
class SignallingClient
{
public:
    struct Response
    {
        int status = HttpStatus::none; ///< also none for a 200 whose body is no JSON object; 400 for an oversized reply
        juce::var json;                ///< void unless an object was read
        bool cancelled = false;        ///< it gave way to an offer or answer, and has no result
    };

    static constexpr std::chrono::seconds requestTimeLimit { 4 };

    SignallingClient (const MeetingAudioBridge&, SnapshotStore&, const DiagnosticReporter&);

    /** Readies it for a new meeting. No other thread may be using it. */
    void open (const juce::String& serverUrl);

    /** Drops the connection and the signals that were never sent. */
    void close();

    /** An `interruptible` request gives way as soon as an offer or answer waits, provided the lease can afford it. */
    Response post (const juce::String& path, const juce::var& body, bool interruptible = false);

    /** The last request of a meeting. It goes out even after stop(), and leaves the snapshot's figures alone. */
    void postFarewell (const juce::String& path, const juce::var& body);

    /** Any thread. Puts a signal into the outbox; false when that is full. */
    bool queueSignal (const std::string& participantId, const juce::var& payload);

    /** Any thread. Ends the post() or pause() in progress, and all later ones, at once. */
    void stop();
    bool isStopping() const { return stopping.stop_requested(); }

    /** Waits before a retry. */
    void pause (std::chrono::milliseconds) const;

    SignalOutbox outbox;

private:
    struct Exchange;

    Exchange exchange (const juce::String& path, const juce::var& body, const std::stop_token&);
    void logResult (const juce::String& path, const Exchange&) const;
    void showResult (const juce::String& path, const Exchange&);
    void setInterruptible (std::stop_source request);
    void interruptForDescription();

    const MeetingAudioBridge& bridge;
    SnapshotStore& snapshots;
    const DiagnosticReporter& diagnostics;

    juce::String server;
    std::optional<platform::HttpClient> http;
    std::stop_source stopping;

    std::mutex interruptLock;
    std::stop_source interruptibleRequest { std::nostopstate };
};
} // namespace corvane
