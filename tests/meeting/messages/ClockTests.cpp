/*
 * Feeds hand-made ping and pong times to the clock estimator, and to the bookkeeping that matches
 * pongs to pings. Time is a plain counter that each probe moves forward, so seconds of silence
 * cost nothing and limits can be tested to the microsecond.
 */
#include "meeting/messages/ClockMessage.h"
#include "meeting/messages/ClockProbes.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane::test
{
namespace
{
struct ClockEstimate : testing::Test
{
    /** A probe whose answer arrives `afterUs` after the last one's. */
    bool probe (std::int64_t offsetUs, std::int64_t outUs = 5000, std::int64_t backUs = 5000,
                std::int64_t afterUs = 100'000)
    {
        now += afterUs;
        // The partner answers at once. Unequal delays shift the estimate by half their difference:
        // 9000 out and 1000 back give 4000 for a true offset of 0.
        const auto t1 = now - backUs + offsetUs;
        return clock.addSample (now - backUs - outUs, t1, t1, now);
    }

    ClockEstimator clock;
    std::int64_t now = 100'000'000'000;
};

TEST_F (ClockEstimate, RefusesImpossibleAndSlowSamples)
{
    // In turn: the partner answers before it received, holds the ping for 101 of a 100 us round
    // trip, and the pong arrives before the ping left.
    EXPECT_FALSE (clock.addSample (100, 50, 49, 200));
    EXPECT_FALSE (clock.addSample (100, 50, 151, 200));
    EXPECT_FALSE (clock.addSample (100, 50, 50, 99));
    EXPECT_FALSE (probe (0, 1'000'000, 1'000'001));
    EXPECT_TRUE (probe (0, 1'000'000, 1'000'000));
    EXPECT_EQ (std::tuple (clock.invalid, clock.tooSlow, clock.accepted), std::tuple (3u, 1u, 1u));
}

TEST_F (ClockEstimate, IsStableFromTheFourthSampleUntilThreeSecondsOfSilence)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (clock.stableAt (now));
        probe (7000);
    }

    EXPECT_TRUE (clock.stableAt (now + 2'999'999));
    EXPECT_FALSE (clock.stableAt (now + 3'000'000));

    // After the gap the old samples are forgotten, however good they were.
    probe (9000, 50'000, 50'000, 3'000'000);
    EXPECT_EQ (clock.gapResets, 1u);
    EXPECT_EQ (clock.appliedUs, 9000.0);
}

TEST_F (ClockEstimate, BelievesTheFastestSampleOfTheLastFiveSeconds)
{
    probe (0, 1000, 1000);

    // The tenth slow probe ends exactly 5 s after the fast one, which still counts; one
    // microsecond more and it is dropped.
    for (int i = 0; i < 10; ++i)
        probe (0, 9000, 1000, 500'000);

    EXPECT_EQ (clock.estimateUs, 0.0);
    probe (0, 9000, 1000, 1);
    EXPECT_EQ (clock.estimateUs, 4000.0);
}

TEST_F (ClockEstimate, StepsWhileSettlingButGlidesOnceStable)
{
    probe (0, 6000, 6000);
    probe (30'000);
    EXPECT_EQ (std::tuple (clock.appliedUs, clock.jumps, clock.stableCount), std::tuple (30'000.0, 1u, 0));

    for (int i = 0; i < 4; ++i)
        probe (30'000);

    clock.advance (now);
    // Being faster, this sample moves the target to 60,000, but 20 ms of gliding covers only 40
    // us. The stalled second below adds 200 us, as much as 100 ms would.
    probe (60'000, 4000, 4000, 20'000);
    EXPECT_DOUBLE_EQ (clock.advance (now), 30'040.0);
    EXPECT_DOUBLE_EQ (clock.advance (now + 1'000'000), 30'240.0) << "a stalled tick must not make up for lost time";
    EXPECT_TRUE (clock.stableAt (now));

    // An error this large is stepped over even when stable, and stability has to be earned again.
    probe (200'000, 3000, 3000);
    EXPECT_EQ (clock.appliedUs, 200'000.0);
    EXPECT_FALSE (clock.stableAt (now));
}

TEST_F (ClockEstimate, StaysWithinItsErrorBoundUnderJitterAndDrift)
{
    std::mt19937 random (7);
    std::exponential_distribution jitterUs (1.0 / 15'000.0);

    for (int i = 0; i < 2000; ++i)
    {
        const auto offsetUs = -36'000'000'000 + i * 50; // 100 parts in a million
        // The fixed delays alone, 30 ms out and 5 ms back, put the estimate 12.5 ms off, which the
        // bound has to cover.
        probe (offsetUs, 30'000 + (std::int64_t) jitterUs (random), 5000 + (std::int64_t) jitterUs (random), 500'000);
        const auto applied = clock.advance (now);

        ASSERT_LE (std::abs (applied - (double) offsetUs), clock.errorBoundUs()) << i;
    }

    EXPECT_LT (clock.errorBoundUs(), 45'000.0);
}

TEST (ClockProbes, UseOnlyTheFirstAnswerToARecentPingOfOurOwn)
{
    ClockProbes probes;

    for (std::int64_t t0 = 1; t0 <= 22; ++t0)
        probes.pingWasSent (t0);

    // Only the first 2 matches: the second is a repeat, 99 was not sent, and 1 was dropped as the
    // oldest ping. The last one's age is 1000 - 1 = 999.
    for (const auto t0 : { 2, 2, 99, 1 })
        probes.receivePong (makeClockPong (t0, 500, 500), 1000);

    EXPECT_EQ (probes.estimator.accepted, 1u);
    EXPECT_EQ (std::tuple (probes.droppedPings, probes.unmatchedPongs, probes.unmatchedPongAgeUs),
               std::tuple (1u, 3u, 999));
}
} // namespace
} // namespace corvane::test
