#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{

/** Crossfades between a plug-in's output and its input, delayed to match, and keeps wild samples out of the mix.
    Two channels. Audio thread only, `prepare` apart. */
class WetDryMixer
{
public:
    /** Begins fully wet or fully dry, without a ramp and without latency. */
    void prepare (double rate, int blockSize, int maxLatency, bool bypassed);

    bool canCompensate (int samples) const noexcept { return samples >= 0 && samples <= line.getNumSamples(); }

    /** For a new stream from the plug-in, whose latency the mixer `canCompensate`. */
    void restart (int latencySamples, bool fadeIn) noexcept;

    /** Before the plug-in overwrites the block. */
    void keepDry (const juce::AudioBuffer<float>& block) noexcept;

    /** After it has. */
    void mix (juce::AudioBuffer<float>& block, bool bypassed) noexcept;

private:
    juce::AudioBuffer<float> dry, line;
    int latency = 0, position = 0;
    float wetShare = 1.0f, fade = 0.0f, rampStep = 0.0f;
};

} // namespace corvane
