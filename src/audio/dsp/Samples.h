#pragma once

#include <algorithm>
#include <cmath>

namespace corvane
{

/** One sample of each side. */
struct StereoFrame
{
    float left = 0.0f;
    float right = 0.0f;
};

/** NaN and infinity count as silence. */
inline float finiteOrZero (float sample) noexcept
{
    return std::isfinite (sample) ? sample : 0.0f;
}

/** `value` within `low..high`, or `fallback` for NaN and infinity. */
template <typename Number>
Number clampFinite (Number value, Number low, Number high, Number fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}

/** A sample fit to leave the program: within -1..1, and 0 for NaN and infinity. */
inline float withinFullScale (float sample) noexcept
{
    return clampFinite (sample, -1.0f, 1.0f, 0.0f);
}

/** The linear factor of a level in dB. */
inline float gainOfDecibels (float decibels) noexcept
{
    return std::pow (10.0f, decibels / 20.0f);
}

/** What a processor assumes until it is prepared, and the rates it can be prepared for, in Hz. */
inline constexpr double defaultProcessingRate = 48000.0;
inline constexpr double minProcessingRate = 1000.0;
inline constexpr double maxProcessingRate = 768000.0;

/** The longest block any processor takes. */
inline constexpr int maxProcessingBlock = 4096;

inline bool isProcessingRate (double rate) noexcept
{
    return rate >= minProcessingRate && rate <= maxProcessingRate;
}

} // namespace corvane
