#pragma once

#include <common_audio/resampler/sinc_resampler.h>

#include <array>
#include <cstdint>
#include <span>

namespace corvane
{
/** A variable-ratio stereo resampler: two of libwebrtc's mono sinc resamplers, kept in step so that both sides
    are always read from the same frames. It pulls its input, and neither allocates nor locks. */
class StereoResampler
{
public:
    static constexpr size_t requestFrames = 128;
    using Request = std::span<float, requestFrames>;

    struct Source
    {
        /** Fills both sides. False when there is no more input. */
        virtual bool read (Request left, Request right) = 0;

    protected:
        ~Source() = default;
    };

    explicit StereoResampler (Source&);

    /** Fills two sides of equal length. After a failure the output is useless and reset() is needed. */
    bool process (std::span<float> left, std::span<float> right);

    /** Input frames per output frame. */
    void setRatio (double);

    /** Forgets all audio and returns to a ratio of 1. */
    void reset();

    /** Input frames used up since the last reset, and those read but not yet used up. */
    double consumedFrames() const noexcept { return consumed; }
    double backlogFrames() const noexcept { return (double) (leftRequests * requestFrames) - consumed; }

private:
    struct Channel final : webrtc::SincResamplerCallback
    {
        using Reader = bool (StereoResampler::*) (Request);

        Channel (StereoResampler& o, Reader r) : owner (o), reader (r) {}
        void Run (size_t frames, float* destination) override;

        StereoResampler& owner;
        const Reader reader;
        webrtc::SincResampler resampler { 1.0, requestFrames, this };
    };

    bool readLeft (Request);
    bool readRight (Request);

    Source& source;
    Channel leftChannel { *this, &StereoResampler::readLeft };
    Channel rightChannel { *this, &StereoResampler::readRight };

    std::array<float, requestFrames> rightStash {}; // read along with the left side, until the right one asks
    uint64_t leftRequests = 0, rightRequests = 0;
    double ratio = 1.0;
    double consumed = 0.0;
    bool failed = false;
};
} // namespace corvane
