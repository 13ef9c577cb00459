/*
 * Converts metronome states to and from JSON objects and checks the host's pair of current and
 * pending state. Each state is first checked alone by metronomeFromVar; parseMetroState then
 * compares the two and, if the message tells who started the run, that information as well.
 * Results are gathered in locals and copied out at the end, so a refused message leaves the
 * caller's values as they were.
 */
#include "meeting/messages/MetronomeMessages.h"

#include "core/Json.h"
#include "meeting/messages/MessageValues.h"

#include <limits>

namespace corvane
{
namespace
{
bool readSmallCount (const juce::var& value, std::int32_t& out)
{
    std::int64_t count = 0;

    // The range is tested before narrowing; a larger count would otherwise turn into some other
    // number.
    if (! readCount (value, count) || count > std::numeric_limits<std::int32_t>::max())
        return false;

    out = (std::int32_t) count;
    return true;
}

/** What plays belongs to a run that somebody started, and a change while playing stays within that run. */
bool isConsistentRun (const MetronomeState& current, const MetronomeState& pending, const juce::String& starterId)
{
    for (const auto* state : { &current, &pending })
        if (state->playing && (state->runId == 0 || starterId.isEmpty()))
            return false;

    // If run 5 is playing, a pending tempo change or stop must also carry run 5. A new run id is
    // accepted only from a stopped metronome. Revision 0 means that nothing is pending.
    return pending.revision == 0 || ! current.playing || pending.runId == current.runId;
}
} // namespace

juce::var metronomeToVar (const MetronomeState& state)
{
    return makeJsonObject ({ { "revision", juce::int64 { state.revision } },
                             { "startUs", juce::int64 { state.startUs } },
                             { "bpm", state.bpm },
                             { "numerator", state.numerator },
                             { "denominator", state.denominator },
                             { "pulse", state.pulse },
                             { "playing", state.playing },
                             { "runId", juce::int64 { state.runId } } });
}

bool metronomeFromVar (const juce::var& value, MetronomeState& out)
{
    MetronomeState state;
    state.playing = readFlag (value["playing"]);

    // readFlag gives false for a missing or mistyped value, so isBool() is needed to refuse those.
    // runId may be absent, but must be a count if present. The state check comes last, as it needs
    // the fields filled in.
    if (! (value["playing"].isBool() && readNumber (value["bpm"], state.bpm)
           && readCount (value["revision"], state.revision) && readCount (value["startUs"], state.startUs)
           && readSmallCount (value["numerator"], state.numerator)
           && readSmallCount (value["denominator"], state.denominator) && readSmallCount (value["pulse"], state.pulse)
           && (! value.hasProperty ("runId") || readCount (value["runId"], state.runId))
           && isValidMetronomeState (state)))
        return false;

    out = state;
    return true;
}

bool parseMetroState (const juce::var& message, MetronomeState& current, MetronomeState& pending,
                      juce::String& starterId, bool& starterTracked)
{
    MetronomeState first, next;
    juce::String starter;

    if (! metronomeFromVar (message["current"], first) || ! metronomeFromVar (message["pending"], next))
        return false;

    // A pending state must be newer than the current one and must not start before it: revision 8
    // may follow 7, but not 8.
    if (next.revision != 0 && (next.revision <= first.revision || next.startUs < first.startUs))
        return false;

    if (message.hasProperty ("starterId") && ! readOptionalParticipantId (message["starterId"], starter))
        return false;

    // All three properties are needed. With one missing, the run cannot be checked, so the starter
    // is reported as unknown even if an id was sent.
    const bool tracked = message.hasProperty ("starterId") && message["current"].hasProperty ("runId")
                         && message["pending"].hasProperty ("runId");

    if (tracked && ! isConsistentRun (first, next, starter))
        return false;

    current = first;
    pending = next;
    starterId = tracked ? starter : juce::String();
    starterTracked = tracked;
    return true;
}
} // namespace corvane
