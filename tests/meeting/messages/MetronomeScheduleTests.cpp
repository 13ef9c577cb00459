/*
 * Checks how a command turns into the pending state of a schedule, when it is refused, how a run
 * ends with its starter, and which received states are believed. The current time is an argument
 * throughout, so every bar line can be worked out by hand. Most tests begin with a run pending for
 * 2 s and issue later commands against it.
 */
#include "JsonLiteral.h"
#include "meeting/messages/MetronomeMessages.h"
#include "meeting/messages/MetronomeSchedule.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
constexpr std::int64_t second = 1'000'000, lead = 2 * second;
// Ids need their full 32 characters; shorter ones are refused below.
const auto starter = juce::String::repeatedString ("s", 32), other = juce::String::repeatedString ("o", 32);
// The default is 120 bpm in 4/4, a bar of 2 s, so the bar lines of such a run fall on 2, 4, 6 s
// and so on. The empty state equals that of an unused schedule.
const MetronomeState play { .playing = true }, faster { .bpm = 150.0, .playing = true }, stop {};

// Quotes the latest revision, pending or not, so a command given this way is not refused for being
// out of date.
bool ask (MetronomeSchedule& schedule, MetronomeState command, const juce::String& who, std::int64_t nowUs)
{
    return applyMetronomeCommand (schedule, command, schedule.latestRevision(), who, nowUs, lead);
}

/** A run whose first bar is at 2 s. */
MetronomeSchedule running (MetronomeState state = play)
{
    MetronomeSchedule schedule;
    // Asked for at 0, the run is still pending on return and current is still stopped.
    EXPECT_TRUE (ask (schedule, state, starter, 0));
    return schedule;
}

TEST (MetronomeSchedule, StartsARunAfterTheLeadWhateverTheCommandClaims)
{
    // Revision, start and run number of a command are ignored; the schedule assigns its own.
    const auto schedule = running ({ .revision = 99, .startUs = 5, .playing = true, .runId = 77 });

    EXPECT_EQ (schedule.pending, (MetronomeState { .revision = 1, .startUs = lead, .playing = true, .runId = 1 }));
    EXPECT_EQ (schedule.starterId, starter);
    EXPECT_EQ (std::tuple (leadTimeUs (0), leadTimeUs (250), leadTimeUs (9000)),
               std::tuple (lead, 3 * second, 10 * second));
}

TEST (MetronomeSchedule, PutsAnybodysChangeOnTheFirstBarLineAfterTheLead)
{
    const MetronomeState sixEight { .numerator = 6, .denominator = 8, .playing = true };

    // A request at 10.3 s is ready at 12.3 s, so the next line is 14 s. One at 10 s is ready
    // exactly on the line at 12 s and takes it. Six eighths last 1.5 s, which puts a line at 12.5
    // s.
    for (const auto& [state, nowUs, expectedUs] :
         { std::tuple (play, 10'300'000, 14'000'000), std::tuple (play, 10'000'000, 12'000'000),
           std::tuple (sixEight, 10'300'000, 12'500'000) })
    {
        auto schedule = running (state);
        ASSERT_TRUE (ask (schedule, faster, other, nowUs));
        // Revision 2 but still run 1: a change of tempo does not begin a new run, nor does it pass
        // the run to whoever asked.
        EXPECT_EQ (schedule.pending, (MetronomeState { 2, expectedUs, 150.0, 4, 4, 1, true, 1 }));
        EXPECT_EQ (schedule.current.revision, 1);
        EXPECT_EQ (schedule.starterId, starter);
    }
}

TEST (MetronomeSchedule, ChangesNothingWhenItRefuses)
{
    struct Case
    {
        const char* what;
        MetronomeState command;
        std::int64_t expectedRevision;
        juce::String who;
        std::int64_t nowUs;
    };

    // Each case breaks one condition. From the lead onwards the first run has begun, so nothing is
    // pending any more; at the end of time, adding the lead would overflow.
    for (auto c :
         { Case { "still pending", faster, 1, starter, lead - 1 }, Case { "revision behind", faster, 0, starter, lead },
           Case { "revision ahead", faster, 2, starter, lead }, Case { "another's run", stop, 1, other, lead },
           Case { "no participant", faster, 1, "nobody", lead },
           Case { "invalid", { .pulse = 5, .playing = true }, 1, starter, lead },
           Case { "end of time", faster, 1, starter, std::numeric_limits<std::int64_t>::max() } })
    {
        auto schedule = running();
        EXPECT_FALSE (applyMetronomeCommand (schedule, c.command, c.expectedRevision, c.who, c.nowUs, lead)) << c.what;
        // Even the pending state that is already due stays where it was: a refusal does not move
        // it to current.
        EXPECT_EQ (std::tuple (schedule.current, schedule.pending), std::tuple (stop, running().pending)) << c.what;
    }
}

TEST (MetronomeSchedule, GivesTheNextRunToWhoeverStartsIt)
{
    auto schedule = running();
    ASSERT_TRUE (ask (schedule, stop, starter, 3 * second));
    EXPECT_EQ (schedule.pending.runId, 1);
    // The stop asked for at 3 s takes effect on the line at 6 s, so at that moment nothing is
    // pending and anybody may start. The run takes the number of the revision that starts it, 3.
    ASSERT_TRUE (ask (schedule, play, other, 6 * second));
    EXPECT_EQ (std::tuple (schedule.pending.runId, schedule.starterId), std::tuple (3, other));
}

TEST (MetronomeSchedule, EndsTheRunOfAStarterWhoHasGone)
{
    auto notBegun = running();
    EXPECT_FALSE (stopForDepartedStarter (notBegun, other, second, lead));
    ASSERT_TRUE (stopForDepartedStarter (notBegun, starter, second, lead));
    // A run that has not begun is cancelled on the spot, without waiting for a bar line.
    EXPECT_EQ (notBegun.current, (MetronomeState { .revision = 2, .startUs = second }));
    EXPECT_EQ (std::tuple (notBegun.pending, notBegun.starterId), std::tuple (stop, juce::String()));

    auto changing = running();
    ASSERT_TRUE (ask (changing, faster, other, 3 * second));
    ASSERT_TRUE (stopForDepartedStarter (changing, starter, 5 * second, lead));
    // The departure replaces the tempo change pending for 6 s, which a command could not do. Ready
    // at 7 s, the stop falls on 8 s, a line of the old tempo; at 150 bpm from 6 s the lines would
    // be 7.6 and 9.2 s.
    EXPECT_EQ (changing.pending, (MetronomeState { .revision = 3, .startUs = 8 * second, .runId = 1 }));
    EXPECT_FALSE (stopForDepartedStarter (changing, starter, 6 * second, lead)) << "a stop is on its way already";
}

TEST (MetronomeMessages, RefuseAStateThatIsInvalidOrContradictsItself)
{
    const auto current = metronomeToVar ({ .revision = 2, .startUs = 100, .playing = true, .runId = 1 });
    const auto pending = with (current, R"({"revision":3,"startUs":200})");
    MetronomeSchedule read;
    bool tracked = false;

    // Starts from a valid message and alters the current state, the pending state or the message
    // around them, so a refusal is due to that change alone.
    const auto parses = [&] (const char* inCurrent, const char* inPending, const char* inMessage)
    {
        const auto message = makeJsonObject ({ { "current", with (current, inCurrent) },
                                               { "pending", with (pending, inPending) },
                                               { "starterId", starter } });
        return parseMetroState (with (message, inMessage), read.current, read.pending, read.starterId, tracked);
    };

    // Against the current state, the revision must rise, the start must not go back and the run
    // must stay the same. The last numerator is 2^32 + 4, which would pass as 4 if cut to 32 bits.
    for (const auto* change :
         { R"({"revision":2})", R"({"startUs":99})", R"({"runId":3})", R"({"runId":null})", R"({"bpm":300.5})",
           R"({"bpm":"120"})", R"({"playing":1})", R"({"denominator":2})", R"({"numerator":4294967300})" })
        EXPECT_FALSE (parses ("{}", change, "{}")) << change;

    // A playing run needs a starter with a full id.
    for (const auto* change : { R"({"starterId":""})", R"({"starterId":"short"})", R"({"pending":null})" })
        EXPECT_FALSE (parses ("{}", "{}", change)) << change;

    EXPECT_FALSE (parses (R"({"runId":0})", R"({"runId":0})", "{}"));
    EXPECT_TRUE (parses ("{}", R"({"bpm":20})", "{}") && tracked && read.starterId == starter
                 && read.pending.bpm == 20.0);

    // An older host knows neither runs nor starters.
    current.getDynamicObject()->removeProperty ("runId");
    // The message still carries a starter, but without a run number it is not taken over, and the
    // one read before is cleared.
    EXPECT_TRUE (parses ("{}", "{}", "{}") && ! tracked && read.starterId.isEmpty());
}
} // namespace
} // namespace corvane::test
