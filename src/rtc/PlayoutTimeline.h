#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace corvane
{
/** Tells the RTP timestamp of a place in the decoded audio. Once that audio is resampled, output blocks no longer
    line up with decoded ones, yet libwebrtc needs their timestamps to keep pictures in step with the sound.
    Positions count decoded frames from the first block added. */
class PlayoutTimeline
{
public:
    /** The next decoded 10 ms block; it has no timestamp when the decoder was not playing packets. */
    void addBlock (std::optional<uint32_t> rtpTimestamp) noexcept;

    /** For audio that begins or ends at this position; the two differ on the boundary between blocks.
        Empty when the block there has no timestamp or is no longer remembered. */
    std::optional<uint32_t> timestampStartingAt (double position) const noexcept;
    std::optional<uint32_t> timestampEndingAt (double position) const noexcept;

private:
    std::optional<uint32_t> timestampIn (int64_t block, double position) const noexcept;

    static constexpr int64_t rememberedBlocks = 6;

    std::array<std::optional<uint32_t>, rememberedBlocks> timestamps {};
    int64_t blockCount = 0;
};
} // namespace corvane
