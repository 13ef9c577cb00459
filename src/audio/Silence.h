#pragma once

#include <algorithm>

namespace corvane
{
/** Zeroes a driver's output channels, any of which may be null. */
inline void silence (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numChannels; ++i)
        if (channels[i] != nullptr)
            std::fill_n (channels[i], numSamples, 0.0f);
}
} // namespace corvane
