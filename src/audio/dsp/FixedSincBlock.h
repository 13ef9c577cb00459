#pragma once

#include <common_audio/resampler/sinc_resampler.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

namespace corvane
{
/** Converts one channel's rate in whole blocks: every `In` frames become exactly `Out`, delayed by half the
    resampler's kernel. One thread; nothing allocates after construction. */
template <std::size_t In, std::size_t Out>
class FixedSincBlock final : private webrtc::SincResamplerCallback
{
public:
    void process (std::span<const float, In> input, std::span<float, Out> output) noexcept
    {
        // The resampler asks for input twice as it starts. Running it for one chunk on silence uses up the first
        // request, so that from here on it asks exactly once per block. Any longer a run would add to the delay.
        if (std::exchange (priming, false))
            resampler.Resample (resampler.ChunkSize(), output.data());

        pending = input.data();
        resampler.Resample (Out, output.data());
        pending = nullptr;
    }

    /** Forgets everything heard so far. */
    void flush() noexcept
    {
        resampler.Flush();
        priming = true;
    }

private:
    void Run (std::size_t frames, float* destination) override
    {
        if (const auto* input = std::exchange (pending, nullptr); input != nullptr && frames == In)
            std::copy_n (input, In, destination);
        else
            std::fill_n (destination, frames, 0.0f);
    }

    webrtc::SincResampler resampler { (double) In / (double) Out, In, this };
    const float* pending = nullptr;
    bool priming = true;
};
} // namespace corvane
