#pragma once

#include "audio/MeetingAudioBridge.h"
#include "meeting/DiagnosticReporter.h"
#include "meeting/MeetingInvite.h"
#include "meeting/SnapshotStore.h"
#include "meeting/signalling/SignallingLoop.h"

#include <atomic>
#include <mutex>

namespace corvane
{
/** The session's private half: the meeting thread, and what that thread shares with the facade and the runtime.

    One pass of run() is one meeting: admission, then the signalling loop beside a Runtime, then the farewell. */
class MeetingSession::Impl final : private juce::Thread
{
public:
    class Runtime;

    /** What a meeting starts with; constant while it runs. */
    struct Settings
    {
        MeetingInvite invite;
        bool isHost = false;
        bool forceRelay = false;
        juce::String name;
        juce::String role;
    };

    explicit Impl (MeetingAudioBridge&);
    ~Impl() override;

    /** Message thread. False while a meeting runs, for an invalid role, and when the thread does not start. */
    bool begin (Settings, std::uint64_t diagnosticSession);

    /** Any thread; never waits. True when the meeting was live. */
    bool stop (bool endForAll);

    /** Message thread. Ignored while a meeting runs. */
    void setDiagnosticSink (DiagnosticSink);

    /** Passes a command of the user to the service tick. False when too many wait or the meeting is stopping. */
    bool queueCommand (const juce::var& command);
    std::vector<juce::var> takeCommands();

    MeetingAudioBridge& bridge;
    SnapshotStore snapshots;
    std::atomic<std::shared_ptr<VideoPicture>> cameraFrame;
    std::atomic<int> avatarIndex { 0 }; ///< a row of the AvatarTable

private:
    bool isIdle();
    void run() override;
    MeetingEnd holdMeeting (const juce::var& admission, std::int64_t requestedAtNs);
    MeetingEnd runRuntime (const juce::var& admission, MeetingLease&);
    void sayFarewell (const juce::var& admission);

    Settings settings;
    DiagnosticReporter diagnostics;
    SignallingClient signalling { bridge, snapshots, diagnostics };
    std::atomic<bool> endForAll { false };

    std::mutex commandLock;
    std::vector<juce::var> commands;
};
} // namespace corvane
