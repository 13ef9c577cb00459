#pragma once

#include "audio/dsp/Samples.h"

#include <cstdint>
#include <memory>

namespace corvane
{

/** Brings audio that runs on another clock (a second device, a captured application) into the engine's clock.

    A ring is read through a sinc resampler, whose ratio a slow controller trims by up to 0.2 % to keep the ring
    near its target fill. A ring that runs dry fades out and fills again; one that overfills drops the excess.

    One thread writes and one reads, without locks. Nothing allocates after construction. */
class AsyncInputBuffer
{
public:
    static constexpr float microphoneLimit = 1.0f;
    /** An application's mix may lie above full scale and still be clean once the gain stage has lowered it. */
    static constexpr float applicationLimit = 32.0f;

    /** Samples are clamped to ±`sampleLimit`; NaN and infinity become 0. */
    explicit AsyncInputBuffer (float sampleLimit);
    ~AsyncInputBuffer();

    /** Zeroes `overflows` and `underruns`, for a source that starts anew. Any thread. */
    void resetCounters() noexcept;

    /** Drops what is buffered and starts filling for these formats. False, with nothing changed, for a rate outside
        8..384 kHz, a block outside 1..4096 or formats that need a fill above 4096 frames.
        Never at the same time as `read` or `regulate`; the writer may go on. */
    bool configure (double sourceRate, double engineRate, int sourceBlock, int engineBlock) noexcept;

    /** Writer thread. A full ring drops the frame. */
    void write (float left, float right) noexcept;

    /** Reader thread, once per block before its reads: trims the ratio. */
    void regulate() noexcept;

    /** Reader thread, once per engine sample. */
    StereoFrame read() noexcept;

    /** Any thread. The fill aimed at, in source frames: the latency this buffer adds. */
    int targetFill() const noexcept;

    /** Any thread. Frames dropped because too many were waiting. */
    std::uint64_t overflows() const noexcept;

    /** Any thread. How often the ring ran dry. */
    std::uint64_t underruns() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace corvane
