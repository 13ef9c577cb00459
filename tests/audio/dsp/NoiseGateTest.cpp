/*
 * Drives a noise gate sample by sample with steady levels, an impulse and a ramp, and compares
 * output, gain and learned noise floor with worked-out figures. The longer runs go through feed(),
 * and the gate keeps its state between calls, so the steps of a test form one continuous signal
 * whose order and lengths matter. No test tells the gate a sample rate; the figures hold for 48
 * samples per millisecond.
 */
#include "audio/dsp/NoiseGate.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane
{
namespace
{
constexpr auto nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();

/** Feeds a steady level at 48 kHz, configuring every millisecond as the engine's blocks do. */
StereoFrame feed (NoiseGate& gate, const GateSettings& settings, float level, int milliseconds)
{
    // The signal is negative and on the right side only, so detection has to go by magnitude and
    // must not look at the left side alone.
    StereoFrame last;

    for (int block = 0; block < milliseconds; ++block)
    {
        gate.configure (settings);

        for (int i = 0; i < 48; ++i)
            last = gate.process (0.0f, -level);
    }

    return last;
}

TEST (GateSettings, SanitisingClampsNumbersAndReplacesTheNonFinite)
{
    EXPECT_EQ ((GateSettings { true, true, -200, 0, -1, 0, 0, true }.sanitised()),
               (GateSettings { true, true, -80, 0.05f, 0, 5, 0.25f, true }));
    EXPECT_EQ ((GateSettings { false, true, 6, 99, 999, 9999, 99, false }.sanitised()),
               (GateSettings { false, true, 0, 20, 500, 1000, 10, false }));
    // Infinity is not clamped to the end of a range as 999 is; the field goes back to its default.
    EXPECT_EQ ((GateSettings { false, false, nan, infinity, -infinity, nan, infinity, false }.sanitised()),
               GateSettings {});
}

TEST (NoiseGate, OpensAtTheThresholdAndClosesAHoldTimeAfterHalfOfIt)
{
    const GateSettings settings { .enabled = true, .threshold = -20, .hold = 50, .release = 100 };
    const auto threshold = gainOfDecibels (-20);
    NoiseGate gate;

    EXPECT_EQ (feed (gate, settings, threshold * 0.99f, 100).right, 0.0f);
    EXPECT_EQ (feed (gate, settings, threshold, 20).right, -threshold);
    // An open gate stays open at exactly half the threshold: 500 ms is ten hold times.
    EXPECT_EQ (feed (gate, settings, threshold * 0.5f, 500).right, -threshold * 0.5f);

    // These 50 ms use up the whole hold with the gain still at 1. The next 100 ms are one release
    // time constant, hence exp (-1), about 0.368.
    feed (gate, settings, threshold * 0.49f, 50);
    EXPECT_EQ (gate.gain(), 1.0f);
    feed (gate, settings, threshold * 0.49f, 100);
    EXPECT_NEAR (gate.gain(), std::exp (-1.0), 0.001);
    EXPECT_TRUE (gate.signalPresent());
    // A level just under the threshold does not reopen a closing gate. Twenty time constants still
    // leave about 2e-9, so an exact zero needs the fade to be cut off at its end.
    feed (gate, settings, threshold * 0.99f, 2000);
    EXPECT_EQ (gate.gain(), 0.0f);

    EXPECT_EQ (feed (gate, {}, 0.001f, 20).right, -0.001f) << "a disabled gate lets everything through";
}

TEST (NoiseGate, LookaheadOpensBeforeTheTransientArrives)
{
    for (const auto& [bufferMs, delay] : { std::pair { 2.0f, 96 }, { 10.0f, 480 } })
    {
        NoiseGate gate;
        gate.configure ({ .enabled = true, .lookahead = true, .hold = 0, .bufferMs = bufferMs });
        EXPECT_EQ (gate.lookaheadSamples(), delay);

        // The impulse enters at sample 10 and has to leave at 106 or 490 at nearly full height, so
        // the gain must be up before it leaves the delay.
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (gate.process (i == 10 ? 1.0f : 0.0f, 0.0f).left, i == 10 + delay ? 1.0f : 0.0f, 0.02f) << i;
    }
}

TEST (NoiseGate, ChangingTheLookaheadNeverJumps)
{
    NoiseGate gate;
    GateSettings settings { .enabled = true, .lookahead = true, .threshold = -80 };
    float previous = 0.0f;

    // On a ramp, a jump of the delay is a jump of the output. Some changes come while a crossfade still runs.
    for (int i = 0; i < 4000; ++i)
    {
        settings.bufferMs = i >= 2100 ? 10.0f : 2.0f;
        settings.lookahead = i < 2000 || (i >= 2100 && i < 3000);
        gate.configure (settings);

        const auto output = gate.process ((float) i, 0.0f).left;
        // The ramp itself rises by 1 per sample, which leaves about 2 for a moving delay. Dropping
        // 480 samples of delay at 3000 therefore has to be spread over some 240 samples.
        ASSERT_TRUE (i < 1000 || std::abs (output - previous) < 3.01f) << i;
        previous = output;
    }

    EXPECT_EQ (previous, 3999.0f);
}

TEST (NoiseGate, AdaptiveThresholdFollowsTheFloorBelowTheUsersCeiling)
{
    const GateSettings settings { .enabled = true, .adaptive = true };
    NoiseGate gate;

    // The floor starts at -57, 12 dB under the ceiling of -45, and 290 ms do not move it. The next
    // second lowers it by 8 dB; after another it rests at -70, which puts the threshold at -70 +
    // 12 = -58.
    feed (gate, settings, gainOfDecibels (-70), 290);
    EXPECT_EQ (gate.floorDb(), -57.0f);
    feed (gate, settings, gainOfDecibels (-70), 1000);
    EXPECT_NEAR (gate.floorDb(), -65.0f, 0.01f);
    feed (gate, settings, gainOfDecibels (-70), 1000);
    EXPECT_NEAR (gate.effectiveThresholdDb(), -58.0f, 0.01f);

    // Upwards the floor creeps: 2 dB in two seconds. A level of -62 is under the threshold of -58
    // and so still counts as noise.
    feed (gate, settings, gainOfDecibels (-62), 2000);
    EXPECT_NEAR (gate.floorDb(), -68.0f, 0.01f);

    feed (gate, settings, gainOfDecibels (-50), 2000);
    EXPECT_EQ (gate.gain(), 1.0f) << "soft playing below the user's threshold now opens the gate";
    EXPECT_NEAR (gate.floorDb(), -68.0f, 0.01f) << "and is not learned as noise";

    feed (gate, settings, 0.0f, 8000);
    EXPECT_EQ (gate.effectiveThresholdDb(), -80.0f);

    gate.resetFloor();
    // Rising from -57 at 1 dB per second takes 9 of these 12 seconds. The floor plus 12 would be
    // -36, so the ceiling of -45 applies.
    feed (gate, settings, gainOfDecibels (-48), 12000);
    EXPECT_NEAR (gate.floorDb(), -48.0f, 0.01f);
    EXPECT_EQ (gate.effectiveThresholdDb(), -45.0f);
}

TEST (NoiseGate, NonFiniteInputIsSilence)
{
    const GateSettings settings { .enabled = true, .lookahead = true, .adaptive = true };
    NoiseGate gate;

    EXPECT_EQ (feed (gate, settings, infinity, 10).right, 0.0f);
    EXPECT_EQ (feed (gate, settings, nan, 10).right, 0.0f);
    EXPECT_EQ (gate.gain(), 0.0f);
    // Nothing non-finite may linger in the gate's state or its delay, or this signal would not
    // come through intact.
    EXPECT_EQ (feed (gate, settings, 0.5f, 20).right, -0.5f);
}
} // namespace
} // namespace corvane
