/*
 * Passes audio blocks through a circle of slots in which push moves only the write index and pop
 * only the read index. One slot stays free, so that equal indexes mean empty and never full.
 */
#include "plugins/PluginHostRing.h"

namespace corvane
{
namespace
{

bool isSlot (std::int32_t index) noexcept
{
    return index >= 0 && index < PluginHostRing::slotCount;
}

std::int32_t next (std::int32_t index) noexcept
{
    return (index + 1) % PluginHostRing::slotCount;
}

} // namespace

bool PluginHostRing::push (const PluginAudioBlock& block) noexcept
{
    // Loaded once, so that the value checked is the one that addresses the slot.
    const auto write = writeIndex.load();
    const auto read = readIndex.load();

    // With write at 15 and read at 0, next gives 0: full.
    if (! isSlot (write) || ! isSlot (read) || next (write) == read)
        return false;

    slots[static_cast<std::size_t> (write)].copyFrom (block);
    // Advanced after the copy, so the reader never gets a half-written slot.
    writeIndex = next (write);
    return true;
}

bool PluginHostRing::pop (PluginAudioBlock& destination) noexcept
{
    const auto write = writeIndex.load();
    const auto read = readIndex.load();

    if (! isSlot (write) || ! isSlot (read) || write == read)
        return false;

    destination.copyFrom (slots[static_cast<std::size_t> (read)]);
    readIndex = next (read);
    return true;
}

void PluginHostRing::clear() noexcept
{
    writeIndex = 0;
    readIndex = 0;
}

} // namespace corvane
