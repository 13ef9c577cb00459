#pragma once

#include <algorithm>
#include <cmath>
#include <span>

/** What both the main program and the host accept of a plug-in. */
namespace corvane::pluginLimits
{

inline constexpr int maxChannels = 2;
inline constexpr int maxPrograms = 4096;

/** 30 dB above full scale: far beyond any music, so the plug-in has blown up. */
inline constexpr float maxSampleMagnitude = 32.0f;
inline constexpr double maxLatencySeconds = 2.0;

inline bool isValidRate (double rate) noexcept
{
    return rate >= 1000.0 && rate <= 768000.0;
}

inline bool isValidLatency (double samples, double rate) noexcept
{
    return samples >= 0.0 && samples <= maxLatencySeconds * rate;
}

inline bool areValidChannels (long long inputs, long long outputs) noexcept
{
    return inputs >= 0 && inputs <= maxChannels && outputs >= 1 && outputs <= maxChannels;
}

/** A NaN fails the comparison, like every sample that is too large. */
inline bool isValidSignal (std::span<const float> samples) noexcept
{
    return std::ranges::all_of (samples, [] (float sample) { return std::abs (sample) <= maxSampleMagnitude; });
}

} // namespace corvane::pluginLimits
