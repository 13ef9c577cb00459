/*
 * Turns the peaks measured in one block into what the meters show: hold raises peaks and flags
 * that stay up, while follow lets levels fall by a fixed factor per call, so their speed depends
 * on the block's duration.
 */
#include "audio/BlockLevels.h"

#include "core/Atomics.h"

namespace corvane
{
namespace
{
constexpr float decayPerBlock = 0.94f;

void follow (std::atomic<float>& level, const BlockPeak& peak) noexcept
{
    // A level of 1.0 followed by silence reads 0.94, then about 0.88. Loading and storing are
    // separate steps, which needs a single writing thread.
    level.store (std::max (level * decayPerBlock, peak.level()), std::memory_order_relaxed);
}

bool hold (std::atomic<float>& peak, std::atomic<bool>& clip, const BlockPeak& processed,
           const BlockPeak& raw = {}) noexcept
{
    storeMax (peak, processed.level());
    const bool clipped = processed.clipped() || raw.clipped();

    if (clipped)
        clip = true;

    return clipped;
}
} // namespace

void BlockLevels::publish (AudioMeters& meters) const noexcept
{
    bool clipped = network.clipped();
    // The operator always evaluates its right side, so each hold runs even after an earlier signal
    // clipped.
    clipped |= hold (meters.voicePeak, meters.voiceClip, voice, voiceInput);
    clipped |= hold (meters.instrumentPeak, meters.instrumentClip, instrument, instrumentInput);
    clipped |= hold (meters.synthPeak, meters.synthClip, synth);
    clipped |= hold (meters.outputPeak, meters.outputClip, output);

    if (clipped)
    {
        meters.clipAny = true;
        ++meters.clipCount;
    }

    follow (meters.voiceInputLevel, voiceInput);
    follow (meters.voiceLevel, voice);
    follow (meters.instrumentInputLevel, instrumentInput);
    follow (meters.instrumentLevel, instrument);
    follow (meters.synthInputLevel, synthInput);
    follow (meters.synthLevel, synth);
    follow (meters.clickInputLevel, clickInput);
    follow (meters.clickLevel, click);
    follow (meters.outputPreGainLevel, outputPreGain);
    follow (meters.outputLevel, output);
    follow (meters.networkLevel, network);
}
} // namespace corvane
