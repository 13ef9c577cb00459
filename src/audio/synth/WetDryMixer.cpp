/*
 * Blends a plug-in's block with a copy of its input, held back in a ring as long as the plug-in's
 * latency. Per block, `keepDry` must come before the plug-in and `mix` after it; `restart` sets
 * the delay in between streams.
 */
#include "audio/synth/WetDryMixer.h"

#include "plugins/PluginLimits.h"

namespace corvane
{
namespace
{
constexpr int channels = 2;
constexpr double rampSeconds = 0.01;
} // namespace

void WetDryMixer::prepare (double rate, int blockSize, int maxLatency, bool bypassed)
{
    dry.setSize (channels, blockSize);
    line.setSize (channels, maxLatency);
    line.clear();
    latency = position = 0;
    wetShare = bypassed ? 0.0f : 1.0f;
    rampStep = (float) (1.0 / (rate * rampSeconds));
}

void WetDryMixer::restart (int latencySamples, bool fadeIn) noexcept
{
    latency = latencySamples;
    position = 0;
    fade = fadeIn ? 0.0f : 1.0f;
    line.clear (0, latency);
}

void WetDryMixer::keepDry (const juce::AudioBuffer<float>& block) noexcept
{
    for (int channel = 0; channel < channels; ++channel)
        dry.copyFrom (channel, 0, block, channel, 0, block.getNumSamples());
}

void WetDryMixer::mix (juce::AudioBuffer<float>& block, bool bypassed) noexcept
{
    const auto target = bypassed ? 0.0f : 1.0f;

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        // Moves at most one step towards the target, so a full crossfade takes 480 samples at 48
        // kHz.
        wetShare = std::clamp (target, wetShare - rampStep, wetShare + rampStep);
        fade = std::min (fade + rampStep, 1.0f);

        for (int channel = 0; channel < channels; ++channel)
        {
            auto drySample = dry.getSample (channel, i);

            // The slot holds the sample stored `latency` samples ago; the swap takes it out and
            // leaves the present one.
            if (latency > 0)
                std::swap (drySample, *line.getWritePointer (channel, position));

            auto& sample = *block.getWritePointer (channel, i);
            const auto mixed = wetShare * sample + (1.0f - wetShare) * drySample;
            // NaN fails the comparison too, and so becomes silence.
            sample = std::abs (mixed) <= pluginLimits::maxSampleMagnitude ? mixed * fade : 0.0f;
        }

        if (++position >= latency)
            position = 0;
    }
}

} // namespace corvane
