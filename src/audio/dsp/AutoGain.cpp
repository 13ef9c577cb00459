/*
 * Works out a source's gain sample by sample. `configure` runs once per block, picks the mode and
 * starts or stops a calibration; `process` then collects a peak, follows the level or glides to a
 * calibrated gain. These share `currentGain`, and the countdowns `calibrationLeft` and `glideLeft`
 * help decide which one runs. Times are counted in samples, so a change of rate needs `prepare`
 * first.
 */
#include "audio/dsp/AutoGain.h"

namespace corvane
{
namespace
{
constexpr double calibrationSeconds = 10.0, glideSeconds = 0.2;

constexpr float signalLevel = 0.0031622776f; // -50 dBFS
constexpr float clippingLevel = 0.999f;

// Slow enough for a diminuendo to stay one.
constexpr double peakHoldSeconds = 3.0, followerDecayDbPerSecond = 1.0, gainRiseDbPerSecond = 0.25;
constexpr double lowestPeak = 1.0e-6;

double factorPerSample (double decibelsPerSecond, double rate)
{
    return std::pow (10.0, decibelsPerSecond / (20.0 * rate));
}
} // namespace

void AutoGain::prepare (double rate) noexcept
{
    sampleRate = isProcessingRate (rate) ? rate : defaultProcessingRate;
    riseFactor = factorPerSample (gainRiseDbPerSecond, sampleRate);
    decayFactor = factorPerSample (-followerDecayDbPerSecond, sampleRate);
    currentGain = 1.0;
    // With no mode set, the next `configure` sees a change and starts from the slider.
    mode.reset();
    stopCalibrating();
}

void AutoGain::configure (AutoGainMode wanted, float manualGain, float targetDb, bool calibrate, bool reset) noexcept
{
    if (wanted != AutoGainMode::calibration && wanted != AutoGainMode::continuous)
        wanted = AutoGainMode::manual;

    const auto slider = clampFinite (manualGain, 0.0f, maxGain, 1.0f);
    targetLevel = gainOfDecibels (clampFinite (targetDb, AutoGainSettings::minTargetDb, AutoGainSettings::maxTargetDb,
                                               AutoGainSettings::defaultTargetDb));

    if (mode != wanted)
    {
        mode = wanted;
        stopCalibrating();
        holdLeft = 0;
        follower = 0.0;

        // The continuous gain rises by multiplying, so it could never leave 0.
        currentGain = wanted == AutoGainMode::continuous ? std::max (slider, minGain) : slider;
    }
    else if (wanted != AutoGainMode::continuous && calibrationLeft == 0 && glideLeft == 0)
    {
        // Reached again once a calibration's glide is over: the gain it found lasts only if
        // `manualGain` has followed `gain()` by then.
        currentGain = slider;
    }

    if (reset)
        stopCalibrating();

    if (calibrate && wanted == AutoGainMode::calibration)
    {
        // A glide left over would resume if the new calibration heard nothing.
        glideLeft = 0;
        calibrationPeak = 0.0f;
        calibrationLeft = (int) (sampleRate * calibrationSeconds);
        currentPhase = AutoGainPhase::calibrating;
    }
}

float AutoGain::process (double rawLevel, float gatedLevel, bool signalPresent) noexcept
{
    const auto level = std::abs (finiteOrZero (gatedLevel));

    if (calibrationLeft > 0)
        listen (std::abs (finiteOrZero ((float) rawLevel)), level);
    else if (mode == AutoGainMode::continuous)
        follow (level, signalPresent);
    else if (glideLeft > 0)
        currentGain = --glideLeft > 0 ? currentGain + glideStep : glideTarget;

    return gain();
}

void AutoGain::stopCalibrating() noexcept
{
    calibrationLeft = glideLeft = 0;
    currentPhase = mode == AutoGainMode::continuous ? AutoGainPhase::continuous : AutoGainPhase::idle;
}

void AutoGain::listen (float rawLevel, float gatedLevel) noexcept
{
    // The raw level counts, so a closed gate does not hide the input; the limit applies to the
    // gated level, which the gain is meant for.
    calibrationPeak = std::max (calibrationPeak, rawLevel);
    limit (gatedLevel);

    if (--calibrationLeft == 0)
        finishCalibration();
}

void AutoGain::finishCalibration() noexcept
{
    if (calibrationPeak < signalLevel)
    {
        currentPhase = AutoGainPhase::noSignal;
        return;
    }

    glideTarget = gainForPeak (calibrationPeak);
    glideLeft = std::max (1, (int) (sampleRate * glideSeconds));
    // From a gain of 1 to 2 at 48 kHz this is 1 / 9600 per sample. `process` ends on the target
    // itself, which removes the rounding.
    glideStep = (glideTarget - currentGain) / glideLeft;
    currentPhase = calibrationPeak >= clippingLevel ? AutoGainPhase::inputClipped : AutoGainPhase::calibrated;
}

void AutoGain::follow (float level, bool signalPresent) noexcept
{
    if (level >= follower)
    {
        follower = level;
        holdLeft = (int) (sampleRate * peakHoldSeconds);
    }
    else if (holdLeft > 0)
    {
        --holdLeft;
    }
    else
    {
        follower *= decayFactor;
    }

    const auto mayRise = signalPresent && level >= signalLevel;
    // The gain falls at once but rises by only 0.25 dB a second.
    currentGain = std::min (mayRise ? currentGain * riseFactor : currentGain, gainForPeak (follower));
    // `gainForPeak` stops at `minGain`, so a level above about 501 still needs this when the
    // target is -6 dB.
    limit (level);
}

void AutoGain::limit (float level) noexcept
{
    if (currentGain * level > targetLevel)
        currentGain = (double) targetLevel / level;
}

double AutoGain::gainForPeak (double peak) const noexcept
{
    // `lowestPeak` keeps an empty follower from dividing by 0. With a target of -6 dB, a peak
    // below about 0.126 gets `maxGain`.
    return std::clamp<double> (targetLevel / std::max (peak, lowestPeak), minGain, maxGain);
}

} // namespace corvane
