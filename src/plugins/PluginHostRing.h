#pragma once

#include "plugins/PluginAudioBlock.h"

#include <atomic>

namespace corvane
{

/** Carries audio blocks from one process to another without locking: one thread writes, one reads.
    Unlike a ring within one process it has a fixed layout and trusts nothing, not even its own indexes: with one
    of them out of range it is both full and empty. */
struct PluginHostRing
{
    static constexpr std::int32_t slotCount = 16;

    alignas (64) std::atomic<std::int32_t> writeIndex { 0 };
    alignas (64) std::atomic<std::int32_t> readIndex { 0 };

    /** Zeroing them also maps their pages, which spares the audio thread the page faults. */
    std::array<PluginAudioBlock, slotCount> slots {};

    /** Writer. False when `slotCount - 1` blocks are waiting. */
    bool push (const PluginAudioBlock&) noexcept;
    /** Reader. False when nothing is waiting. The copy has yet to be validated. */
    bool pop (PluginAudioBlock& destination) noexcept;
    /** Only while neither side uses the ring. */
    void clear() noexcept;
};

static_assert (offsetof (PluginHostRing, readIndex) == 64);
static_assert (offsetof (PluginHostRing, slots) == 72);
static_assert (sizeof (PluginHostRing) == 1'050'112);

} // namespace corvane
