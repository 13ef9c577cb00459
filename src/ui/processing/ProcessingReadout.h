#pragma once

#include "audio/AudioControls.h"
#include "audio/dsp/Samples.h"

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
class AudioEngine;

/** Tells which way an automatic gain last moved, for long enough to be read. */
class GainTrend
{
public:
    explicit GainTrend (double gainDb = 0.0) : lastDb (gainDb) {}

    /** -1 when the gain fell lately, 1 when it rose, otherwise 0. */
    int update (double gainDb, double nowMs);

private:
    double lastDb;
    double shownUntilMs = 0.0;
    int direction = 0;
};

/** One source's processing at one moment, and how the processing panel puts that into words. */
struct ProcessingReadout
{
    struct Line
    {
        juce::String text;
        juce::Colour colour;
    };

    static ProcessingReadout take (AudioEngine&, std::size_t stage);

    std::size_t stage = GainStage::voice;
    bool running = false;
    bool inputAvailable = true;
    double sampleRate = defaultProcessingRate;
    int blockSize = 0;

    AutoGainMode mode = AutoGainMode::manual;
    AutoGainPhase phase = AutoGainPhase::idle;
    float secondsLeft = 0.0f;
    double gainDb = 0.0;
    float levelBefore = 0.0f, levelAfter = 0.0f; ///< Linear peaks.

    GateSettings gate {}; ///< The defaults for a source without one.
    float gateGain = 1.0f, adaptiveThresholdDb = 0.0f, noiseFloorDb = 0.0f;

    /** The microphone or the instrument, which have a gate and a tuner. */
    bool isInput() const noexcept { return stage == GainStage::voice || stage == GainStage::instrument; }

    /** The levels around the stage, and what the gate does or where the sound goes. */
    Line status() const;
    juce::String statusTooltip() const;

    Line gateStatus() const;
    juce::String adaptiveStatus() const;
    juce::String lookaheadStatus() const;
    juce::String lookaheadTooltip() const;

    /** `trend` is from `GainTrend`. */
    Line gainStatus (int trend) const;

private:
    bool isGateClosed() const noexcept;
    juce::String statusDetail() const;
    juce::String lookaheadDelay() const;
    Line calibrationStatus() const;
};
} // namespace corvane
