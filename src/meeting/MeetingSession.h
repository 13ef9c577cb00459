#pragma once

#include "core/MetronomeState.h"
#include "core/VideoPicture.h"
#include "meeting/diagnostics/DiagnosticLog.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane
{
class MeetingAudioBridge;

/** The only door into a meeting: hosts or joins one at a time, any number in turn.

    Every operation returns at once, and a false result means that nothing happened. What the meeting does with a
    request shows later, in snapshot(). Call it from the message thread; setCameraFrame(), cameraFrame() and
    snapshot() may be called from any thread. */
class MeetingSession
{
public:
    struct AudioReception;
    struct Participant;
    struct Snapshot;

    static constexpr int maxParticipants = 8;

    /** Starts no thread. The bridge must outlive the session.
        Throws std::invalid_argument when asked for research tracing, which this client does not have. `relayHost`
        names the relay of such a research set-up and so adds no ICE server here. */
    explicit MeetingSession (MeetingAudioBridge& bridge, std::uint64_t researchTracing = 0,
                             std::int32_t researchTracingOptions = 0, const juce::String& relayHost = "127.0.0.1");

    /** Leaves a running meeting and waits for the meeting thread. */
    ~MeetingSession();

    /** Creates a meeting. False for a refused address or role, and while Snapshot::active.
        An empty name is replaced by a generated one. */
    bool host (const juce::String& serverUrl, bool forceRelay, const juce::String& name, const juce::String& role,
               std::uint64_t diagnosticSession);

    /** Joins the meeting of an invitation link. Refuses as host() does. */
    bool join (const juce::String& invitation, bool forceRelay, const juce::String& name, const juce::String& role,
               std::uint64_t diagnosticSession);

    /** Stops the audio at once and lets the meeting wind down; Snapshot::active clears when it has.
        A meeting never outlives its host, whatever `endForAll` says. Safe when nothing runs. True when the meeting was live. */
    bool leave (bool endForAll);

    /** Kept from meeting to meeting; ignored while one runs. */
    void setDiagnosticSink (DiagnosticSink sink);

    /** Changes this participant's name in the live meeting only. */
    bool rename (const juce::String& name);

    /** Silences one participant for this listener alone. */
    void setPeerMuted (const juce::String& participantId, bool muted);

    /** An id that is not in the AvatarTable means no avatar. Kept from meeting to meeting. */
    void setAvatar (const juce::String& avatarId);

    /** The picture to send; null turns the camera off. One that is too large or inconsistent is ignored. */
    void setCameraFrame (std::shared_ptr<VideoPicture> picture);
    std::shared_ptr<VideoPicture> cameraFrame() const;

    /** Asks the meeting's host for a new shared metronome. False unless Snapshot::canSendMetronome(). */
    bool requestMetronome (const MetronomeState& state);

    /** Chooses a connected participant for the rhythm check while the metronome plays; an empty id ends the check. */
    bool selectRhythmPerformer (const juce::String& participantId);

    /** A consistent copy of everything the user may see. */
    Snapshot snapshot() const;

    /** For src/meeting alone. */
    class Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (MeetingSession)
};

/** How one peer's audio arrives, summed over its inbound streams. */
struct MeetingSession::AudioReception
{
    bool available = false;
    bool timeStretchAvailable = false; ///< insertedSamples and removedSamples were reported too
    std::int64_t packetsReceived = 0;
    std::int64_t concealedSamples = 0;
    std::int64_t insertedSamples = 0;
    std::int64_t removedSamples = 0;
    std::int64_t packetsLost = 0;
    std::int64_t sampledAtUs = 0;
    double jitterMs = 0.0;
};

/** One member of the meeting, this client included. */
struct MeetingSession::Participant
{
    /** The velocity of each MIDI key; 0 = released. */
    using Notes = std::array<std::uint8_t, 128>;

    juce::String id;
    juce::String name;
    juce::String role;   ///< "teacher", "student" or "musician"
    juce::String avatar; ///< an AvatarTable id; empty = none

    bool self = false;
    bool host = false;
    bool connected = false;  ///< only a connected participant can perform a rhythm check
    bool muted = false;      ///< for this listener, by setPeerMuted()
    bool sounding = false;   ///< heard within the last 300 ms
    bool liveReady = false;  ///< can exchange MIDI notes
    bool clockReady = false; ///< reports a usable meeting clock
    double rttMs = 0.0;

    bool videoCapable = false;
    bool cameraOn = false;
    std::shared_ptr<VideoPicture> picture; ///< null when there is none, or it is older than 2 s

    Notes heldNotes {};
    Notes displayNotes {}; ///< heldNotes plus keys just struck, so that the shortest note is seen
    std::int64_t notesSequence = 0;
    std::int64_t notesAgeUs = 0;
    std::uint64_t midiAccepted = 0;
    std::uint64_t midiRejectedAge = 0;
    std::uint64_t midiRejectedInvalid = 0;
    std::uint64_t midiRejectedSequence = 0;
    std::uint64_t liveBufferedBytes = 0;
    bool notesStale = true; ///< no notes message within the last second

    juce::var stats;
};

/** The state of the meeting at one moment. Times are steady-clock microseconds.
    When a meeting ends everything returns to its default, except the final status and stage and what helps to explain
    them: route, peerDetails, lastError and the request figures. */
struct MeetingSession::Snapshot
{
    /** Whether a request to start (or to stop) the shared metronome would be passed on now.
        Only the participant who started it may stop it. */
    bool canSendMetronome (bool start) const;

    bool active = false;         ///< from host() or join() until the meeting has wound down
    bool live = false;           ///< the server admitted this client
    bool host = false;           ///< this client created the meeting
    bool relayed = false;        ///< some peer is reached through TURN
    std::uint32_t peerCount = 0; ///< the other participants
    std::int32_t connectedPeers = 0;
    std::uint64_t diagnosticSession = 0;
    double rttMs = 0.0; ///< the largest among the peers; 0 = not measured

    juce::String status { juce::CharPointer_UTF8 ("Встреча не начата") };
    juce::String inviteUrl; ///< as the server returned it; may be empty
    juce::String route;     ///< "Direct", "TURN / UDP", ...; empty until one is chosen
    juce::String stage;
    juce::String action; ///< the current or last request, as "POST /api/poll"
    juce::String lastError;
    juce::String peerDetails; ///< one line per peer

    // Requests to the meeting server, the farewell aside.
    std::int32_t httpStatus = 0; ///< 0 = no response
    double requestMs = 0.0;
    std::int64_t requestEndUs = 0;
    std::uint64_t httpRequests = 0;
    std::uint64_t httpFailures = 0;

    // The peers' AudioReception, summed.
    bool receptionAvailable = false; ///< there are peers, and every one has figures
    bool stretchAvailable = false;   ///< likewise for insertedSamples and removedSamples
    std::uint64_t packetsReceived = 0;
    std::uint64_t concealedSamples = 0;
    std::uint64_t insertedSamples = 0;
    std::uint64_t removedSamples = 0;
    std::int64_t packetsLost = 0;
    std::int64_t receptionSampledUs = 0; ///< the earliest
    double jitterMs = 0.0;               ///< the largest
    juce::var peerStats;                 ///< an array with each peer's statistics object

    std::vector<Participant> participants; ///< this client first; empty outside a meeting

    // The shared metronome and the rhythm check.
    MetronomeState current;
    MetronomeState pending;      ///< takes over at its start time
    bool metronomeReady = false; ///< the host is known and every peer can be told
    bool clockReady = false;
    juce::String starterId;       ///< who started the running metronome; empty unless starterKnown
    juce::String rhythmPerformer; ///< a participant id; empty = none
    bool rhythmAvailable = false;
    bool starterKnown = false;
    double clockErrorMs = 0.0;

    // The clock estimate towards the reference peer: the host for a guest, the only guest for a host.
    double clockTargetOffsetUs = 0.0;
    double clockAppliedOffsetUs = 0.0;
    std::int64_t clockMeasurementAgeUs = 0;
    std::int64_t clockSampleAgeUs = 0;
    std::int32_t clockSamples = 0;
    std::uint64_t clockAccepted = 0;
    std::uint64_t clockInvalid = 0;
    std::uint64_t clockSlowRejected = 0;
    std::uint64_t clockGapResets = 0;
    std::uint64_t clockJumps = 0;
    double clockLastRttUs = 0.0;
    std::uint64_t pendingPings = 0;
    std::uint64_t droppedPings = 0;
    std::uint64_t unmatchedPongs = 0;
    std::int64_t unmatchedPongAgeUs = 0;

    // The probes behind that estimate.
    std::uint64_t pingsSent = 0;
    std::uint64_t pingFailures = 0;
    std::uint64_t pongsReceived = 0;
    std::uint64_t probeUnmatchedPongs = 0;
    std::uint64_t probeDroppedPings = 0;
    std::uint64_t pongFailures = 0;
    std::int32_t probePendingPings = 0;
    std::int64_t probeUnmatchedAgeUs = 0;

    std::int64_t lastTickUs = 0; ///< 0 before the first service tick
    juce::String clockPeerId;
    bool clockFresh = false;
    juce::String metronomeStatus;
};
} // namespace corvane
