#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane
{

/** How far the pictures of one path (the local camera, or one peer) get. Any thread may read them. */
struct VideoDeliveryCounters
{
    std::atomic<std::int64_t> frames { 0 };          ///< arrived; counted by the producer
    std::atomic<std::int64_t> storedFrames { 0 };    ///< kept for display; counted by the producer
    std::atomic<std::int64_t> presentedFrames { 0 }; ///< drawn; counted by the view that raised the next field
    std::atomic<std::int64_t> lastPresentedSequence { 0 };
    std::atomic<std::int64_t> lastFrameUs { 0 }; ///< steady clock; received video only
};

/** One camera picture. It is made once and then only read, so it travels between threads by shared pointer. */
struct VideoPicture
{
    /** The largest picture that we send. */
    static constexpr int maxSentWidth = 320, maxSentHeight = 240;

    /** True when it is within those limits and its pixels match its size. */
    bool isSendable() const noexcept
    {
        return width >= 1 && width <= maxSentWidth && height >= 1 && height <= maxSentHeight
               && rgb.size() == static_cast<std::size_t> (width * height * 3);
    }

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t timeUs = 0;       ///< steady clock, when it was made
    std::vector<std::uint8_t> rgb; ///< red, green, blue; rows from the top, without padding
    std::shared_ptr<VideoDeliveryCounters> counters;
    std::uint64_t sequence = 0; ///< `counters->frames` just after this picture was counted
};

} // namespace corvane
