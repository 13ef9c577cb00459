#pragma once

#include "audio/dsp/GateSettings.h"
#include "audio/dsp/Samples.h"

#include <vector>

namespace corvane
{

/** Silences a source between phrases.

    It opens at the threshold and closes a hold time after the level has fallen below half of it. With lookahead
    the signal is delayed, so that the gate is open before the first transient arrives. In adaptive mode the
    threshold follows the noise floor, with the user's value as its ceiling.

    Audio thread only. Nothing but `prepare` allocates. */
class NoiseGate
{
public:
    NoiseGate();

    /** Starts afresh at this rate; an enabled gate will start closed. */
    void prepare (double rate);

    /** Once per block, before `process`. The settings are sanitised here. */
    void configure (const GateSettings&) noexcept;

    /** Forgets the learned noise floor and returns to the user's threshold. */
    void resetFloor() noexcept;

    /** The gated, and with lookahead delayed, frame. NaN and infinity count as silence. */
    StereoFrame process (float left, float right) noexcept;

    /** 0 closed .. 1 open. */
    float gain() const noexcept { return (float) currentGain; }

    /** Whether the gate lets anything through, which is what the automatic gain wants to know. */
    bool signalPresent() const noexcept { return currentGain > closedGain; }

    float effectiveThresholdDb() const noexcept { return thresholdDb; }
    float floorDb() const noexcept { return noiseFloorDb; }

    /** The delay that the gate adds to its source. */
    int lookaheadSamples() const noexcept { return delay; }

private:
    static constexpr double closedGain = 0.01;

    /** The 10 ms of input that the noise floor is being measured on. */
    struct FloorWindow
    {
        float peak = 0.0f;
        int samples = 0;
        bool allClosed = true;
    };

    void setThreshold (float decibels) noexcept;
    void requestDelay (int samples) noexcept;
    void decide (float level) noexcept;
    void glide() noexcept;
    void learnFloor (float level) noexcept;
    StereoFrame delayed (StereoFrame) noexcept;

    double sampleRate = defaultProcessingRate;
    GateSettings settings;
    bool configured = false;

    bool open = false;
    int holdLength = 0, holdLeft = 0;
    float thresholdDb = 0.0f, thresholdLinear = 0.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    double currentGain = 1.0;

    float noiseFloorDb = 0.0f;
    FloorWindow window;
    int windowLength = 1, quietSamples = 0;

    std::vector<StereoFrame> line;
    int writePosition = 0;
    int delay = 0, previousDelay = 0;
    int crossfadeLength = 1, crossfadeLeft = 0;
};

} // namespace corvane
