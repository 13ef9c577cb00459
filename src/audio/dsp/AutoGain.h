#pragma once

#include "audio/dsp/AutoGainSettings.h"
#include "audio/dsp/Samples.h"

#include <optional>

namespace corvane
{

/** The gain stage of one source: manual, calibrated once, or following the peaks.

    While it calibrates or follows, no sample leaves it above the target level. Audio thread only. */
class AutoGain
{
public:
    static constexpr float minGain = 0.001f;     ///< of the automatic modes; a manual gain may be 0
    static constexpr float maxGain = 3.9810717f; ///< +12 dB

    AutoGain() noexcept { prepare (defaultProcessingRate); }

    void prepare (double rate) noexcept;

    /** Once per block. `manualGain` is the slider's value; a change of mode restarts from it. */
    void configure (AutoGainMode, float manualGain, float targetDb, bool calibrate, bool reset) noexcept;

    /** The gain for one sample, from its level before and after the gate.
        Without `signalPresent` the gain never rises, so that it does not bring up the noise between phrases. */
    float process (double rawLevel, float gatedLevel, bool signalPresent) noexcept;

    /** For a source that has no gate. */
    float process (float level) noexcept { return process (level, level, true); }

    float gain() const noexcept { return (float) currentGain; }

    /** True when the stage chooses the gain, so that the slider should follow `gain()`. */
    bool isAutomatic() const noexcept { return mode.value_or (AutoGainMode::manual) != AutoGainMode::manual; }

    AutoGainPhase phase() const noexcept { return currentPhase; }

    /** Of a running calibration, else 0. */
    float secondsLeft() const noexcept { return (float) (calibrationLeft / sampleRate); }

private:
    void stopCalibrating() noexcept;
    void listen (float rawLevel, float gatedLevel) noexcept;
    void finishCalibration() noexcept;
    void follow (float level, bool signalPresent) noexcept;
    void limit (float level) noexcept;
    double gainForPeak (double peak) const noexcept;

    double sampleRate = defaultProcessingRate;
    std::optional<AutoGainMode> mode;
    AutoGainPhase currentPhase = AutoGainPhase::idle;
    float targetLevel = gainOfDecibels (AutoGainSettings::defaultTargetDb);
    double currentGain = 1.0;

    int calibrationLeft = 0, glideLeft = 0;
    float calibrationPeak = 0.0f;
    double glideTarget = 0.0, glideStep = 0.0;

    int holdLeft = 0;
    double follower = 0.0, riseFactor = 1.0, decayFactor = 1.0;
};

} // namespace corvane
