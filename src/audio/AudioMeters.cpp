/*
 * Resets the meters in two depths, the peaks with their flags or nearly everything, through
 * separate atomic stores, so a concurrent reader may see old and new values mixed.
 */
#include "audio/AudioMeters.h"

namespace corvane
{
void AudioMeters::clearPeaks() noexcept
{
    for (auto* peak : { &voicePeak, &instrumentPeak, &outputPeak, &synthPeak })
        *peak = 0.0f;

    for (auto* clip : { &voiceClip, &instrumentClip, &outputClip, &synthClip })
        *clip = false;
}

// Leaves the gate values, beat and clipCount as they were.
void AudioMeters::clear() noexcept
{
    clearPeaks();

    for (auto* level :
         { &voiceInputLevel, &voiceLevel, &instrumentInputLevel, &instrumentLevel, &synthInputLevel, &synthLevel,
           &clickInputLevel, &clickLevel, &outputPreGainLevel, &outputLevel, &networkLevel, &cpuLoad })
        *level = 0.0f;

    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        autoGainPhase[stage] = AutoGainPhase::idle;
        autoGainSecondsLeft[stage] = 0.0f;
    }

    for (auto& note : notes)
        note = 0;

    clickPlaying = false;
    clipAny = false;
}
} // namespace corvane
