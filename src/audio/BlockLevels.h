#pragma once

#include "audio/AudioMeters.h"
#include "audio/dsp/Samples.h"

namespace corvane
{
/** The largest magnitude of one signal within a block. */
class BlockPeak
{
public:
    void add (float sample) noexcept
    {
        if (std::isfinite (sample))
            largest = std::max (largest, std::abs (sample));
        else
            broken = true;
    }

    void add (StereoFrame frame) noexcept
    {
        add (frame.left);
        add (frame.right);
    }

    /** Always finite: NaN and infinity count as 0 here, as a meter would never decay from them. */
    float level() const noexcept { return largest; }

    /** The signal reached full scale, or was not a number at all. */
    bool clipped() const noexcept { return broken || largest >= AudioMeters::clipLevel; }

private:
    float largest = 0.0f;
    bool broken = false;
};

/** What one block measured, before and after each stage. Audio thread. */
struct BlockLevels
{
    BlockPeak voiceInput, voice;
    BlockPeak instrumentInput, instrument;
    BlockPeak synthInput, synth;
    BlockPeak clickInput, click;
    BlockPeak outputPreGain, output;
    BlockPeak network;

    /** Raises the peaks and clip flags, and lets the levels decay by one block. */
    void publish (AudioMeters&) const noexcept;
};
} // namespace corvane
