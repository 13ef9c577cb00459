/*
 * Decides when and whether a metronome change takes effect, and hands the result to the audio
 * bridge. A schedule holds a current state and at most one pending state, which promote() makes
 * current once its start time has come. Commands and departures work on a promoted copy and write
 * it back only on success, so a refusal changes nothing. Each accepted change gets the next
 * revision, which lets a command based on an outdated state be recognised.
 */
#include "meeting/messages/MetronomeSchedule.h"

#include "meeting/messages/MessageValues.h"

#include <cmath>

namespace corvane
{
namespace
{
constexpr std::int64_t minLeadUs = 2'000'000, maxLeadUs = 10'000'000;
constexpr double roundTripsOfLead = 4.0;

double firstBarLineFrom (const MetronomeState& state, double timeUs)
{
    const auto barUs = 60.0e6 / state.bpm * state.numerator * 4.0 / state.denominator;
    const auto originUs = (double) state.startUs;
    return originUs + std::ceil ((timeUs - originUs) / barUs) * barUs;
}
} // namespace

void MetronomeSchedule::promote (std::int64_t meetingTimeUs)
{
    if (hasPending() && meetingTimeUs >= pending.startUs)
        current = std::exchange (pending, {});
}

std::int64_t leadTimeUs (double largestRttMs)
{
    // A 250 ms round trip gives 2 s plus 1 s, so 3 s; from 2000 ms on, the limit of 10 s holds.
    const auto leadUs = (double) minLeadUs + roundTripsOfLead * 1000.0 * largestRttMs;
    return (std::int64_t) std::clamp (leadUs, (double) minLeadUs, (double) maxLeadUs);
}

bool applyMetronomeCommand (MetronomeSchedule& schedule, MetronomeState& command, std::int64_t expectedRevision,
                            const juce::String& requesterId, std::int64_t nowUs, std::int64_t leadUs)
{
    auto next = schedule;
    next.promote (nowUs);

    const auto& effective = next.current;
    const auto latest = schedule.latestRevision();
    // leadUs is checked before it is subtracted, and the last test keeps nowUs + leadUs within
    // maxCount.
    const bool usableTimes = nowUs >= 0 && leadUs >= 0 && leadUs <= maxLeadUs && nowUs <= maxCount - leadUs;
    const bool stopsAnothersRun = effective.playing && ! command.playing && requesterId != next.starterId;

    // Two users may act on the same revision: the first command is accepted, and the second is
    // refused because its expected revision is no longer the latest.
    if (! isValidMetronomeState (command) || ! isValidParticipantId (requesterId) || ! usableTimes || latest >= maxCount
        || expectedRevision != latest || next.hasPending() || stopsAnothersRun)
        return false;

    const auto earliestUs = (double) (nowUs + leadUs);
    // A change to a playing metronome waits for a bar line, so the running bar is completed.
    const auto startUs = effective.playing ? firstBarLineFrom (effective, earliestUs) : earliestUs;

    if (! (startUs >= 0.0 && startUs <= (double) maxCount))
        return false;

    const bool startsRun = command.playing && ! effective.playing;
    command.revision = latest + 1;
    command.startUs = (std::int64_t) startUs;
    // A run is named after the revision that started it. Tempo changes and the stop keep that id.
    command.runId = startsRun ? command.revision : effective.runId;

    // While a run plays, its starter stays the same, whoever changes the tempo.
    if (! effective.playing)
        next.starterId = startsRun ? requesterId : juce::String();

    next.pending = command;
    schedule = next;
    return true;
}

bool stopForDepartedStarter (MetronomeSchedule& schedule, const juce::String& departedId, std::int64_t nowUs,
                             std::int64_t leadUs)
{
    const auto latest = schedule.latestRevision();

    if (departedId.isEmpty() || departedId != schedule.starterId || latest >= maxCount || nowUs > maxCount)
        return false;

    auto next = schedule;
    next.promote (nowUs);

    // The pending state counts first, so a run that is already due to stop needs no second stop.
    if (! (next.hasPending() ? next.pending : next.current).playing)
        return false;

    // Whatever has not begun yet gives way, but its revision is spent: the guests may have seen it.
    next.pending = {};

    if (next.current.playing)
    {
        auto stop = next.current;
        stop.playing = false;

        // The departed starter is named as the requester, since nobody else may stop this run.
        if (! applyMetronomeCommand (next, stop, next.current.revision, departedId, nowUs, leadUs))
            return false;

        // With current revision 7 and a dropped pending 8, the call above numbers the stop 8
        // again; this makes it 9.
        next.pending.revision = latest + 1;
    }
    else
    {
        // Only a planned start was dropped here, so the stopped state itself takes the new
        // revision and there is no bar line to wait for.
        next.current.revision = latest + 1;
        next.current.startUs = nowUs;
        next.starterId.clear();
    }

    schedule = next;
    return true;
}

void publishMetronome (MeetingAudioBridge& bridge, const MetronomeSchedule& schedule)
{
    // States, clock offset and role go over in one store, so they belong to the same schedule.
    bridge.metronome.store ({ .currentMetronome = schedule.current,
                              .pendingMetronome = schedule.pending,
                              .clockOffsetUs = schedule.clockOffsetUs,
                              .clockValidUntilUs = schedule.clockValidUntilUs,
                              .meetingMetronome = schedule.meetingMetronome,
                              .clockReady = schedule.clockReady,
                              .rhythmRole = schedule.rhythmRole });
}
} // namespace corvane
