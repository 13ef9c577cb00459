/*
 * Trades audio with the host over two rings, playing its output a fixed delay behind the input.
 * For each buffer it packs a copy, clears the buffer, fills in the returned frames that are due
 * and sends the copy. One cursor numbers what goes out, the other checks that returned blocks
 * continue without a gap, and a partly played block waits in `inBlock` for the next call.
 */
#include "plugins/PluginAudioExchange.h"

namespace corvane
{
namespace
{

// All that both rings can hold. A host that keeps refilling its ring must not keep the audio thread here.
constexpr int maxPopsPerBlock = 2 * PluginHostRing::slotCount;

} // namespace

PluginAudioExchange::Outcome PluginAudioExchange::process (PluginHostBlock& shared, const Stream& current,
                                                           juce::AudioBuffer<float>& buffer,
                                                           const juce::MidiBuffer& midi) noexcept
{
    if (current != stream)
        begin (current);

    // The input is packed before the buffer is cleared for the output; whatever `play` does not
    // fill stays silent.
    const bool packed = pack (buffer, midi);
    buffer.clear();

    if (! packed)
    {
        shared.reportAudioFault (PluginHostStatus::invalid);
        return {};
    }

    Outcome outcome;
    outcome.lateFrames = play (shared, buffer);
    outcome.sent = send (shared);
    // Advances even when sending failed, so that positions keep pace with the buffers played.
    sending.advance (outBlock.frames);
    return outcome;
}

void PluginAudioExchange::begin (const Stream& newStream) noexcept
{
    stream = newStream;
    sending = {};
    receiving = {};
    havePending = false;
}

bool PluginAudioExchange::pack (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    const auto frames = static_cast<std::uint32_t> (buffer.getNumSamples());

    // Also protects the copies below, whose target arrays hold `maxFrames` samples.
    if (frames == 0 || frames > stream.maxBlock || stream.maxBlock > PluginAudioBlock::maxFrames)
        return false;

    outBlock.nonce = stream.nonce;
    outBlock.generation = stream.generation;
    outBlock.sequence = sending.sequence;
    outBlock.position = sending.position;
    outBlock.frames = frames;
    outBlock.midiCount = 0;
    std::copy_n (buffer.getReadPointer (0), frames, outBlock.left.begin());
    std::copy_n (buffer.getReadPointer (1), frames, outBlock.right.begin());

    for (const auto event : midi)
    {
        // One event of another length, such as a longer system-exclusive message, refuses the
        // whole block.
        if (event.numBytes < 2 || event.numBytes > 3 || outBlock.midiCount == PluginAudioBlock::maxMidiEvents)
            return false;

        outBlock.midi[outBlock.midiCount++] = { .offset = event.samplePosition,
                                                .length = static_cast<std::uint8_t> (event.numBytes),
                                                .status = event.data[0],
                                                .data1 = event.data[1],
                                                .data2 = event.numBytes == 3 ? event.data[2] : std::uint8_t {} };
    }

    return true;
}

/** Returns how many frames were due and have not come back. */
std::uint64_t PluginAudioExchange::play (PluginHostBlock& shared, juce::AudioBuffer<float>& buffer) noexcept
{
    const auto delay = std::uint64_t { delayInBlocks } * stream.maxBlock;
    const auto outputEnd = sending.position + outBlock.frames;

    // With a `maxBlock` of 512 the delay is 1024 frames: two full buffers stay silent, and the
    // third plays frames 0 to 511.
    if (outputEnd <= delay)
        return 0;

    // The stretch of the host's stream that is due now. It ends where the buffer does.
    auto from = std::max (sending.position, delay) - delay;
    const auto end = outputEnd - delay;
    popsLeft = maxPopsPerBlock;

    // Returned blocks follow each other without gaps, so a pending one never starts after `from`.
    while (from < end && (havePending || receive (shared)))
    {
        const auto blockEnd = inBlock.position + inBlock.frames;

        if (from < blockEnd)
        {
            const auto count = std::min (blockEnd, end) - from;
            const auto source = from - inBlock.position;
            // With delay 1024, a 300-frame buffer at position 900 is due frames 0 to 175, which
            // start at 0 + 1024 - 900 = 124 and fill it to the end.
            const auto destination = static_cast<int> (from + delay - sending.position);

            buffer.copyFrom (0, destination, &inBlock.left[source], static_cast<int> (count));
            buffer.copyFrom (1, destination, &inBlock.right[source], static_cast<int> (count));
            from += count;
        }

        // True when the buffer was full before the block was used up. A block that ends at or
        // before `from` came too late and is dropped.
        havePending = from < blockEnd;
    }

    return end - from;
}

/** Takes the next block of this stream into `inBlock`, passing over what is left of earlier streams. */
bool PluginAudioExchange::receive (PluginHostBlock& shared) noexcept
{
    // Overwrites `inBlock`, so `play` calls this only with nothing pending. `popsLeft` spans all
    // calls made for one buffer.
    while (popsLeft-- > 0 && shared.fromHost.pop (inBlock))
    {
        if (inBlock.nonce != stream.nonce || inBlock.generation != stream.generation)
            continue;

        // The last test refuses frames that were not sent yet: the current block starts at
        // `sending.position` and goes out only after playing.
        if (! inBlock.isValid (stream.nonce, stream.maxBlock) || ! receiving.isAt (inBlock)
            || inBlock.position + inBlock.frames > sending.position)
        {
            shared.reportAudioFault (PluginHostStatus::invalid);
            return false;
        }

        receiving.advance (inBlock.frames);
        return true;
    }

    return false;
}

bool PluginAudioExchange::send (PluginHostBlock& shared) noexcept
{
    // `pack` checked only the number and length of events; their offsets, status and data bytes,
    // and the samples, are checked here.
    if (! outBlock.isValid (stream.nonce, stream.maxBlock))
    {
        shared.reportAudioFault (PluginHostStatus::invalid);
        return false;
    }

    if (! shared.toHost.push (outBlock))
    {
        shared.reportAudioFault (PluginHostStatus::overflow);
        return false;
    }

    return true;
}

} // namespace corvane
