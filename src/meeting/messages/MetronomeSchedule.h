#pragma once

#include "audio/MeetingAudioBridge.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace corvane
{
/** The shared metronome as one session holds it. The states' times are on the meeting clock, which is the host's
    steady clock. */
struct MetronomeSchedule
{
    std::int64_t latestRevision() const { return std::max (current.revision, pending.revision); }
    bool hasPending() const { return pending.revision > current.revision; }
    bool isPlayingOrAboutTo() const { return current.playing || pending.playing; }

    /** Makes the pending state current if its time has come. */
    void promote (std::int64_t meetingTimeUs);

    MetronomeState current;
    MetronomeState pending;
    double clockOffsetUs = 0.0;
    std::int64_t clockValidUntilUs = 0;
    bool meetingMetronome = false;
    bool clockReady = false;
    RhythmRole rhythmRole = RhythmRole::none;
    juce::String starterId; ///< who started this run, and alone may stop it
};

/** How far ahead a change must lie for the most distant participant to hear of it in time, even after losses. */
std::int64_t leadTimeUs (double largestRttMs);

/** The host's decision. An accepted command gets its revision, run and start (the first bar line after the lead, or
    the lead itself when nothing plays) and becomes pending. A refusal changes nothing: the command was invalid, made in
    ignorance of the latest revision or while another waits, or would stop somebody else's run. */
bool applyMetronomeCommand (MetronomeSchedule&, MetronomeState& command, std::int64_t expectedRevision,
                            const juce::String& requesterId, std::int64_t nowUs, std::int64_t leadUs);

/** Ends the run of a starter who has gone, as nobody else could. True when the schedule changed. */
bool stopForDepartedStarter (MetronomeSchedule&, const juce::String& departedId, std::int64_t nowUs,
                             std::int64_t leadUs);

/** Hands the schedule to the audio thread. */
void publishMetronome (MeetingAudioBridge&, const MetronomeSchedule&);
} // namespace corvane
