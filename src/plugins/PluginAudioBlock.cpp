/*
 * Copies audio blocks and judges whether they may be used. `copyFrom` bounds its copying by counts
 * it has read once, and `isValid` then examines the copy, including the counts that were too large
 * to copy by.
 */
#include "plugins/PluginAudioBlock.h"

#include "plugins/PluginLimits.h"

#include <atomic>
#include <cstring>

namespace corvane
{
namespace
{

bool isValidEvent (const PluginHostMidiEvent& event, std::uint32_t frames) noexcept
{
    const bool isChannelMessage = event.status >= 0x80 && event.status <= 0xef;
    // Program change and channel pressure carry one data byte: C0 05 needs length 2, while 90 3C
    // 64 needs length 3.
    const bool hasOneDataByte = event.status >= 0xc0 && event.status <= 0xdf;

    return event.offset >= 0 && static_cast<std::uint32_t> (event.offset) < frames && isChannelMessage
           && event.length == (hasOneDataByte ? 2 : 3) && event.data1 < 0x80 && (hasOneDataByte || event.data2 < 0x80);
}

} // namespace

void PluginAudioBlock::copyFrom (const PluginAudioBlock& source) noexcept
{
    // Either block may be shared, so the counts are read once, into locals; the fence keeps the compiler from
    // fetching them again after they have been checked.
    const auto frameCount = source.frames;
    const auto eventCount = source.midiCount;
    std::atomic_signal_fence (std::memory_order_seq_cst);

    std::memcpy (this, &source, offsetof (PluginAudioBlock, left));
    // The header copy has read the counts a second time and may have brought other values, so the
    // first reading is put back.
    frames = frameCount;
    midiCount = eventCount;

    // Bad counts stay in the header, where `isValid` refuses them; the arrays keep their old
    // contents.
    if (frameCount == 0 || frameCount > maxFrames || eventCount > maxMidiEvents)
        return;

    std::copy_n (source.left.begin(), frameCount, left.begin());
    std::copy_n (source.right.begin(), frameCount, right.begin());
    std::copy_n (source.midi.begin(), eventCount, midi.begin());
}

bool PluginAudioBlock::isValid (std::uint64_t expectedNonce, std::uint32_t maxBlock) const noexcept
{
    if (nonce != expectedNonce || generation == 0 || sequence == 0)
        return false;

    // Must come before the spans below, which may not reach past the arrays.
    if (maxBlock > maxFrames || frames == 0 || frames > maxBlock || midiCount > maxMidiEvents)
        return false;

    return std::ranges::all_of (std::span (midi).first (midiCount),
                                [this] (const auto& event) { return isValidEvent (event, frames); })
           && pluginLimits::isValidSignal (std::span (left).first (frames))
           && pluginLimits::isValidSignal (std::span (right).first (frames));
}

} // namespace corvane
