/*
 * Keeps the timestamps of the latest blocks in a ring indexed by block number, and computes a
 * position's timestamp from the start of its block plus the offset within it.
 */
#include "rtc/PlayoutTimeline.h"

#include "rtc/MusicBlock.h"

#include <cmath>

namespace corvane
{
void PlayoutTimeline::addBlock (std::optional<uint32_t> rtpTimestamp) noexcept
{
    timestamps[(size_t) (blockCount++ % rememberedBlocks)] = rtpTimestamp;
}

std::optional<uint32_t> PlayoutTimeline::timestampStartingAt (double position) const noexcept
{
    return timestampIn ((int64_t) std::floor (position / musicBlock::frames), position);
}

// With F frames per block, audio ending at 2F belongs to block 1, while audio starting there
// belongs to block 2. Position 0 gives block -1, hence no timestamp.
std::optional<uint32_t> PlayoutTimeline::timestampEndingAt (double position) const noexcept
{
    return timestampIn ((int64_t) std::ceil (position / musicBlock::frames) - 1, position);
}

std::optional<uint32_t> PlayoutTimeline::timestampIn (int64_t block, double position) const noexcept
{
    if (block < 0 || block >= blockCount || block < blockCount - rememberedBlocks)
        return std::nullopt;

    const auto& start = timestamps[(size_t) (block % rememberedBlocks)];

    if (! start)
        return std::nullopt;

    // The sum wraps as RTP timestamps do.
    return (uint32_t) std::llrint (*start + (position - (double) (block * musicBlock::frames)));
}
} // namespace corvane
