#include "audio/dsp/AutoGain.h"

#include <gtest/gtest.h>

#include <utility>

namespace corvane
{
namespace
{
constexpr float targetLevel = 0.5011872f;

/** A stage at 1 kHz, driven as the engine drives it: configured per block, its gain written back to the slider. */
struct Stage
{
    explicit Stage (AutoGainMode initialMode) : mode (initialMode) { gain.prepare (1000.0); }

    float run (float level, int milliseconds, bool signalPresent = true)
    {
        for (int i = 0; i < milliseconds; ++i)
        {
            gain.configure (mode, slider, targetDb, std::exchange (calibrate, false), std::exchange (reset, false));
            loudest = std::max (loudest, level * gain.process (level, level, signalPresent));

            if (gain.isAutomatic())
                slider = gain.gain();
        }

        return gain.gain();
    }

    AutoGain gain;
    AutoGainMode mode;
    float slider = 1.0f, targetDb = -6.0f, loudest = 0.0f;
    bool calibrate = false, reset = false;
};

TEST (AutoGain, ManualAndUnknownModesFollowTheSlider)
{
    for (const auto mode : { AutoGainMode::manual, AutoGainMode { 7 } })
        for (const auto& [slider, expected] :
             { std::pair { 0.0f, 0.0f }, { 2.0f, 2.0f }, { 9.0f, AutoGain::maxGain }, { NAN, 1.0f } })
        {
            Stage stage (mode);
            stage.slider = slider;
            stage.calibrate = true;
            EXPECT_EQ (stage.run (0.9f, 10), expected);
            EXPECT_FALSE (stage.gain.isAutomatic());
            EXPECT_EQ (stage.gain.phase(), AutoGainPhase::idle);
        }
}

TEST (AutoGain, CalibrationPutsTheLoudestPeakAtTheTarget)
{
    const struct
    {
        float peak, targetDb, gain;
        AutoGainPhase phase;
    } cases[] { { 0.25f, -6, targetLevel / 0.25f, AutoGainPhase::calibrated },
                { 0.25f, -30, gainOfDecibels (-18) / 0.25f, AutoGainPhase::calibrated },
                { 0.01f, -6, AutoGain::maxGain, AutoGainPhase::calibrated },
                { 1.0f, -6, targetLevel, AutoGainPhase::inputClipped },
                { 0.001f, -6, 1.0f, AutoGainPhase::noSignal },
                { INFINITY, -6, 1.0f, AutoGainPhase::noSignal } };

    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.peak);
        Stage stage (AutoGainMode::calibration);
        stage.targetDb = expected.targetDb;
        stage.calibrate = true;

        const auto whileListening = stage.run (expected.peak, 4000);
        EXPECT_EQ (stage.gain.phase(), AutoGainPhase::calibrating);
        EXPECT_EQ (stage.gain.secondsLeft(), 6.0f);
        EXPECT_FLOAT_EQ (whileListening, std::min (1.0f, expected.gain));

        EXPECT_NEAR (stage.run (0.0f, 6100), (whileListening + expected.gain) / 2, 1.0e-5)
            << "half-way through the glide";
        EXPECT_FLOAT_EQ (stage.run (0.0f, 100), expected.gain);
        EXPECT_FLOAT_EQ (stage.run (0.9f, 1000), expected.gain);
        EXPECT_EQ (stage.gain.phase(), expected.phase);

        stage.slider = 0.3f;
        EXPECT_EQ (stage.run (0.1f, 1), 0.3f) << "the user has the last word";
    }
}

TEST (AutoGain, ResetAbandonsACalibration)
{
    Stage stage (AutoGainMode::calibration);
    stage.calibrate = true;
    stage.run (0.25f, 5000);
    stage.reset = true;

    EXPECT_EQ (stage.run (0.25f, 10000), 1.0f);
    EXPECT_EQ (stage.gain.phase(), AutoGainPhase::idle);
}

TEST (AutoGain, ContinuousFallsAtOnceAndRisesSlowlyOnSignalAlone)
{
    Stage stage (AutoGainMode::continuous);

    EXPECT_FLOAT_EQ (stage.run (1.0f, 1), targetLevel);
    EXPECT_FLOAT_EQ (stage.run (0.05f, 3000), targetLevel) << "the peak is held";
    EXPECT_NEAR (stage.run (0.05f, 8000), targetLevel * gainOfDecibels (2), 1.0e-4);

    const auto reached = stage.slider;
    EXPECT_EQ (stage.run (0.05f, 5000, false), reached);
    EXPECT_EQ (stage.run (0.003f, 5000), reached);
    EXPECT_FLOAT_EQ (stage.run (0.05f, 120000), AutoGain::maxGain);

    stage.run (0.8f, 1);
    EXPECT_FLOAT_EQ (stage.loudest, targetLevel);
    EXPECT_EQ (stage.gain.phase(), AutoGainPhase::continuous);
}
} // namespace
} // namespace corvane
