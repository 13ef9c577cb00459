#pragma once

#include "meeting/MeetingSession.h"
#include "meeting/messages/MetronomeSchedule.h"
#include "meeting/messages/Roster.h"

namespace corvane
{
/** One session's part in the meeting's metronome and rhythm check.

    The host alone decides: it numbers each change, schedules it and tells everybody. A guest passes its user's wishes
    to the host and follows what comes back. Refusals are silent. Signalling thread only. */
class SharedMetronome
{
public:
    SharedMetronome (const Roster&, MeetingAudioBridge&);

    /** Leaves the bridge without a meeting metronome. */
    ~SharedMetronome();

    /** At the start of a tick: reads the meeting clock and lets a pending state take over. */
    void followClock (std::int64_t nowUs);

    /** At the end of a tick: settles the rhythm role, serves guests who lack the state, and tells the audio thread. */
    void finishTick (std::int64_t nowUs);

    void requestMetronome (MetronomeState command, std::int64_t expectedRevision, const juce::String& requesterId,
                           std::int64_t nowUs);

    /** An empty id ends the rhythm check. */
    void selectRhythmPerformer (const juce::String& performerId);

    void receiveMetroRequest (Partner& from, const juce::var& message, std::int64_t arrivalUs, std::int64_t nowUs);
    void receiveRhythmRequest (Partner& from, const juce::var& message, std::int64_t arrivalUs);
    void receiveMetroState (const Partner& from, const juce::var& message);

    /** The participant has left, or its connection was given up. */
    void participantGone (const juce::String& id, std::int64_t nowUs);

    bool isClockReady() const { return schedule.clockReady; }

    /** Fills the metronome and rhythm fields, the clock's readiness and error, and the status text. */
    void describe (MeetingSession::Snapshot&) const;

private:
    bool rhythmAvailable() const;
    bool canReachEveryone() const;
    juce::String statusText() const;
    std::int64_t leadUs() const;
    void updateRhythmRole();
    void broadcastMetronome();
    void sendToHost (const juce::var& message);

    const Roster& roster;
    MeetingAudioBridge& bridge;
    MetronomeSchedule schedule;
    juce::String rhythmPerformer;
    double clockErrorUs = 0.0;
    std::int64_t lastTickUs = 0, lastMetronomeBroadcastUs = 0;
    bool hostRhythmAvailable = false, starterTracked = false; // as the host last said
};
} // namespace corvane
