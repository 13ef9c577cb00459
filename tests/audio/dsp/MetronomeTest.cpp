#include "audio/dsp/Metronome.h"

#include "support/Tone.h"

#include <gmock/gmock.h>

#include <random>

namespace corvane
{
namespace
{
using testing::ElementsAre;
using testing::IsEmpty;
using Samples = std::vector<float>;

constexpr int rate = 48000, tickLength = 1680;
constexpr std::int64_t epochUs = 500'000'000'000; ///< the meeting's time at the first sample

/** The sample at which each tick begins, which is the last one still silent. */
std::vector<int> ticksIn (const Samples& sound)
{
    std::vector<int> starts;

    for (int i = 1; i < std::ssize (sound); ++i)
        if (sound[(std::size_t) i] != 0.0f && (starts.empty() || i > starts.back() + tickLength))
            starts.push_back (i - 1);

    return starts;
}

std::vector<int> pitchesIn (const Samples& sound)
{
    std::vector<int> pitches;

    for (const auto start : ticksIn (sound))
        pitches.push_back (
            50
            * (int) std::lround (test::toneFrequency (std::span (sound).subspan ((std::size_t) start + 1, 480)) / 50));

    return pitches;
}

/** Matches ticks at these times, give or take the sample that rounding the clock to microseconds can cost. */
auto TicksAtSeconds (std::vector<double> seconds, int tolerance = 1)
{
    std::vector<testing::Matcher<int>> each;

    for (const auto time : seconds)
        each.push_back (testing::AllOf (testing::Ge (time * rate - tolerance), testing::Le (time * rate + tolerance)));

    return testing::ResultOf (ticksIn, testing::ElementsAreArray (each));
}

MetronomeState runFrom (double seconds, std::int64_t revision, double bpm = 120.0)
{
    MetronomeState state;
    state.revision = state.runId = revision;
    state.startUs = epochUs + std::llround (seconds * 1.0e6);
    state.bpm = bpm;
    state.playing = true;
    return state;
}

/** One participant's metronome on a simulated sound card. */
struct Player
{
    explicit Player (int blockSize = 240)
    {
        block.numSamples = blockSize;
        metronome.prepare (rate);
    }

    void join (const MetronomeState& current, double offsetUs = 0.0)
    {
        shared = {
            .currentMetronome = current, .clockOffsetUs = offsetUs, .meetingMetronome = true, .clockReady = true
        };
        localEpochUs = epochUs - (std::int64_t) offsetUs;
        block.meetingLive = true;
    }

    void playUntil (double seconds)
    {
        while ((double) heard.size() < seconds * rate)
        {
            block.nowUs = localEpochUs + std::ssize (heard) * 1'000'000 / rate + lateUs();

            if (clockUpdates)
                shared.clockValidUntilUs = block.nowUs + 250'000;

            metronome.beginBlock (shared, block);

            for (int i = 0; i < block.numSamples; ++i)
            {
                const auto routed = metronome.route (metronome.next());
                heard.push_back (routed.heard);
                reference.push_back (routed.reference);
            }
        }
    }

    Metronome metronome;
    Metronome::Block block;
    MetronomeBlock shared;
    std::int64_t localEpochUs = epochUs;
    bool clockUpdates = true;
    std::function<int()> lateUs = [] { return 0; };
    Samples heard, reference;
};

TEST (Metronome, LocalTicksStayExactlyApartAtAnyBlockSize)
{
    for (const auto& [blockSize, seconds] : { std::pair { 1, 5 }, { 441, 5 }, { 4096, 5 }, { 128, 300 } })
    {
        Player player (blockSize);
        player.block.localMetronome = true;
        player.playUntil (seconds - 0.25);

        const auto ticks = ticksIn (player.heard);
        ASSERT_EQ (std::ssize (ticks), 2 * seconds);

        for (int i = 0; i < std::ssize (ticks); ++i)
            ASSERT_EQ (ticks[(std::size_t) i], i * 24000) << "blocks of " << blockSize;

        EXPECT_THAT (ticksIn (player.reference), IsEmpty());
    }
}

TEST (Metronome, MetreAndPulseSetTheTimeAndPitchOfEachTick)
{
    const struct
    {
        double bpm;
        int numerator, denominator, pulse;
        std::vector<double> seconds;
        std::vector<int> pitches;
    } cases[] { { 180, 3, 4, 1, { 0, 1 / 3.0, 2 / 3.0, 1, 4 / 3.0 }, { 1600, 1100, 1100, 1600, 1100 } },
                { 120, 6, 8, 1, { 0, 0.25, 0.5, 0.75, 1, 1.25 }, { 1600, 1100, 1100, 1350, 1100, 1100 } },
                { 60, 4, 4, 3, { 0, 1 / 3.0, 2 / 3.0, 1, 4 / 3.0 }, { 1600, 800, 800, 1100, 800 } },
                { 60, 4, 4, 7, { 0, 2 / 3.0, 1 }, { 1600, 800, 1100 } },
                { NAN, 0, 16, 5, { 0, 0.5, 1 }, { 1600, 1600, 1600 } } };

    for (const auto& expected : cases)
    {
        Player player;
        player.block = { .numSamples = 240,
                         .localMetronome = true,
                         .bpm = expected.bpm,
                         .numerator = expected.numerator,
                         .denominator = expected.denominator,
                         .pulse = expected.pulse };
        player.playUntil (1.45);

        EXPECT_THAT (player.heard, TicksAtSeconds (expected.seconds, 0));
        EXPECT_EQ (pitchesIn (player.heard), expected.pitches);
    }
}

TEST (Metronome, LocalChangesKeepThePlaceAndARestartBeginsABar)
{
    Player player;
    player.block.localMetronome = true;
    player.playUntil (0.75);
    player.block.bpm = 60;
    player.playUntil (1.5);
    player.block.pulse = 2;
    player.playUntil (2.0);
    EXPECT_EQ (player.metronome.beat(), 2);

    player.block.localMetronome = false;
    player.playUntil (3.1);
    EXPECT_FALSE (player.metronome.playing());
    player.block.localMetronome = true;
    player.playUntil (3.2);

    EXPECT_THAT (player.heard, TicksAtSeconds ({ 0, 0.5, 1.25, 1.75, 3.1 }));
    EXPECT_THAT (pitchesIn (player.heard), ElementsAre (1600, 1100, 1100, 800, 1600));
}

TEST (Metronome, ParticipantsHearEachTickAtTheSameMeetingTime)
{
    const struct
    {
        int blockSize, latencySamples;
        double calibrationMs, offsetUs;
    } participants[] { { 128, 0, 0, 0 }, { 512, 1440, 0, 7.5e9 }, { 441, 480, 15, -123456789 } };

    for (const auto& participant : participants)
    {
        Player player (participant.blockSize);
        player.join (runFrom (1.0, 1), participant.offsetUs);
        player.block.outputLatencySamples = participant.latencySamples;
        player.block.outputCalibrationMs = participant.calibrationMs;
        player.playUntil (2.75);

        const auto onTheirWay = participant.latencySamples + (int) (participant.calibrationMs * rate / 1000);
        player.heard.insert (player.heard.begin(), (std::size_t) onTheirWay, 0.0f);
        EXPECT_THAT (player.heard, TicksAtSeconds ({ 1, 1.5, 2, 2.5 }));
    }
}

TEST (Metronome, LateCallbacksDoNotShakeTheBeat)
{
    Player player;
    player.join (runFrom (0.5, 1));
    player.lateUs = [random = std::minstd_rand()]() mutable { return random() % 4 == 0 ? 4000 : 0; };
    player.playUntil (3.25);

    EXPECT_THAT (player.heard, TicksAtSeconds ({ 0.5, 1, 1.5, 2, 2.5, 3 }, 4));
}

TEST (Metronome, APendingStateTakesOverAtItsSampleAndALateOneWaitsForABar)
{
    Player player (512);
    player.join (runFrom (0.25, 1));
    player.shared.pendingMetronome = runFrom (2.25, 2, 240);
    player.playUntil (2.6);
    player.shared.currentMetronome = std::exchange (player.shared.pendingMetronome, {});
    player.playUntil (2.9);

    player.shared.pendingMetronome = runFrom (2.8, 3, 240);
    player.playUntil (3.7);
    EXPECT_FALSE (player.metronome.playing());
    player.playUntil (4.2);
    EXPECT_TRUE (player.metronome.playing());

    EXPECT_THAT (player.heard, TicksAtSeconds ({ 0.25, 0.75, 1.25, 1.75, 2.25, 2.5, 2.75, 3.8, 4.05 }));
    EXPECT_THAT (pitchesIn (player.heard), ElementsAre (1600, 1100, 1100, 1100, 1600, 1100, 1100, 1600, 1100));
}

TEST (Metronome, TheFirstDownbeatSoundsWhereverItFallsBetweenTwoBlocks)
{
    for (int startUs = 49'950; startUs < 50'150; ++startUs)
    {
        // An estimate that keeps running ahead makes the clock slew forwards at every block.
        Player player (480);
        player.join ({});
        player.shared.pendingMetronome = runFrom (startUs / 1.0e6, 1);
        player.lateUs = [late = 0]() mutable { return late += 100; };
        player.playUntil (0.1);

        ASSERT_THAT (pitchesIn (player.heard), ElementsAre (1600)) << startUs;
    }
}

TEST (Metronome, AStaleOffsetServesForTwoSecondsAndAJumpRestartsAtTheNextBar)
{
    const struct
    {
        double silentUntil, jumpUs;
        std::vector<double> ticks;
    } cases[] { { 1.2, 0, { 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5 } },
                { 1.2, 20'000, { 0.5, 1, 2.48, 2.98, 3.48, 3.98, 4.48 } },
                { 3.2, 0, { 0.5, 1, 1.5, 2, 2.5, 4.5 } },
                { 0.6, 5'000, { 0.5, 0.9992, 1.4982, 1.9972, 2.4962, 2.9952, 3.495, 3.995, 4.495 } } };

    for (const auto& expected : cases)
    {
        Player player;
        player.join (runFrom (0.5, 1));
        player.playUntil (0.6);
        player.clockUpdates = false;
        player.playUntil (expected.silentUntil);
        player.clockUpdates = true;
        player.shared.clockOffsetUs += expected.jumpUs;
        player.playUntil (4.75);

        EXPECT_THAT (player.heard, TicksAtSeconds (expected.ticks, 2))
            << expected.silentUntil << " " << expected.jumpUs;
    }
}

TEST (Metronome, ThePerformersReferenceIsDelayedByTheRoundTripOfWhatIsHeard)
{
    const struct
    {
        bool voice, instrument;
        double latency;
    } cases[] { { true, true, 0.005 }, { false, true, 0.02 }, { false, false, 0.04 } };

    for (const auto& path : cases)
    {
        Player player;
        player.block = { .numSamples = 240,
                         .outputLatencySamples = 480,
                         .clickMuted = true,
                         .voiceAudible = path.voice,
                         .instrumentAudible = path.instrument,
                         .voiceLatencyMs = 5,
                         .instrumentLatencyMs = 20,
                         .midiLatencyMs = 40 };
        player.join (runFrom (0.5, 1));
        player.shared.rhythmRole = RhythmRole::performer;
        player.playUntil (3.25);

        const auto late = path.latency;
        EXPECT_THAT (player.reference,
                     TicksAtSeconds ({ 0.5 + late, 1 + late, 1.5 + late, 2 + late, 2.5 + late, 3 + late }));
        EXPECT_THAT (ticksIn (player.heard), IsEmpty());
    }
}

TEST (Metronome, ListenersAndAMutedRunAreSilent)
{
    Player player;
    player.join (runFrom (0.5, 1));
    player.block.localMetronome = true;
    player.shared.rhythmRole = RhythmRole::listener;
    player.playUntil (1.25);
    EXPECT_FALSE (player.metronome.playing());

    player.shared.rhythmRole = RhythmRole::none;
    player.playUntil (1.75);
    player.block.clickMutedRunId = 1;
    player.shared.pendingMetronome = runFrom (2.5, 2);
    player.playUntil (2.75);

    EXPECT_THAT (player.heard, TicksAtSeconds ({ 1.5, 2.5 }));
    EXPECT_THAT (ticksIn (player.reference), IsEmpty());
}
} // namespace
} // namespace corvane
