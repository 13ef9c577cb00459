/*
 * Keeps a decaying peak of 16-bit audio, and the time of the latest block, in atomics that other
 * threads can read.
 */
#include "meeting/peers/ReceivedLevel.h"

#include "core/SteadyClock.h"

#include <algorithm>
#include <span>

namespace corvane
{
namespace
{
constexpr std::size_t maxChannels = 2;
constexpr std::size_t maxFrames = 960;
constexpr float fullScale = 32768.0f;
constexpr float decayPerBlock = 0.9f;
} // namespace

void ReceivedLevel::OnData (const void* data, int bitsPerSample, int, std::size_t channels, std::size_t frames)
{
    if (bitsPerSample != 16 || channels > maxChannels || frames > maxFrames)
        return;

    int peak = 0;

    // Samples widen to `int` first, so -32768 becomes 32768, exactly full scale.
    for (const int sample : std::span (static_cast<const std::int16_t*> (data), channels * frames))
        peak = std::max (peak, std::abs (sample));

    // Silence after 0.5 gives 0.45.
    audioLevel = std::max (audioLevel * decayPerBlock, float (peak) / fullScale);
    lastAudioUs = steadyNowUs();
}

void ReceivedLevel::reset()
{
    audioLevel = 0.0f;
    lastAudioUs = 0;
}
} // namespace corvane
