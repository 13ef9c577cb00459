#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane
{

/** One MIDI channel message of an audio block. */
struct PluginHostMidiEvent
{
    std::int32_t offset; ///< In frames from the start of the block.
    std::uint8_t length; ///< 2 or 3.
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
};

/** One block of stereo audio with its MIDI, on its way to a host or back. Lives in shared memory. */
struct PluginAudioBlock
{
    static constexpr std::uint32_t maxFrames = 4096;
    static constexpr std::uint32_t maxMidiEvents = 4096;

    /** Places for timing a block's round trip. The host fills its four only when `built` is not zero. */
    enum Stamp : std::size_t
    {
        built,
        sent,
        taken,
        beforeProcessing,
        afterProcessing,
        returned,
        stampCount
    };

    std::uint64_t nonce;      ///< Names the preparation that the block belongs to.
    std::uint64_t generation; ///< Never 0. A new one starts `sequence` and `position` again.
    std::uint64_t sequence;   ///< From 1.
    std::uint64_t position;   ///< Of the first frame, from 0.
    std::uint32_t frames;
    std::uint32_t midiCount;
    std::array<std::int64_t, stampCount> stamps;
    std::array<float, maxFrames> left;
    std::array<float, maxFrames> right;
    std::array<PluginHostMidiEvent, maxMidiEvents> midi;

    /** Copies what is in use. Safe even while another process scribbles on the source. */
    void copyFrom (const PluginAudioBlock& source) noexcept;

    /** True when the block belongs to that preparation and holds only sound samples and channel messages.
        Ask a private copy: a block in shared memory can change after the answer. */
    bool isValid (std::uint64_t expectedNonce, std::uint32_t maxBlock) const noexcept;
};

/** Where the next block of a stream must continue. */
struct PluginStreamCursor
{
    std::uint64_t sequence = 1;
    std::uint64_t position = 0;

    bool isAt (const PluginAudioBlock& block) const noexcept
    {
        return block.sequence == sequence && block.position == position;
    }

    void advance (std::uint32_t frames) noexcept
    {
        ++sequence;
        position += frames;
    }
};

static_assert (sizeof (PluginHostMidiEvent) == 8 && offsetof (PluginHostMidiEvent, length) == 4);
static_assert (offsetof (PluginAudioBlock, frames) == 32);
static_assert (offsetof (PluginAudioBlock, stamps) == 40);
static_assert (offsetof (PluginAudioBlock, left) == 88);
static_assert (offsetof (PluginAudioBlock, right) == 16'472);
static_assert (offsetof (PluginAudioBlock, midi) == 32'856);
static_assert (sizeof (PluginAudioBlock) == 65'624);

} // namespace corvane
