/*
 * Moves MIDI events from two queues into one buffer per audio block. `queueFromHardware` and
 * `queueFromKeyboard` each fill a queue of their own, and `collect` drains both, gives every event
 * its place in the block and updates the held notes as it goes. `publishNotes` reads those held
 * notes, so it has to follow `collect` to report the current block. A full queue only raises the
 * reset flag; the release itself happens in the next `collect`, on the thread that owns the buffer
 * and the held notes.
 */
#include "audio/MidiIntake.h"

#include <algorithm>
#include <span>

namespace corvane
{
namespace
{
// Several times what both queues can hold, so that the audio thread never grows the buffer.
constexpr std::size_t reservedBlockBytes = 65536;

// The on-screen keyboard has a channel to itself, so that it never releases a key held on the hardware.
constexpr std::uint8_t keyboardNoteOn = 0x9f, keyboardNoteOff = 0x8f, keyboardVelocity = 100;

// A shorter tap could begin and end between two repaints.
constexpr std::int64_t minShownUs = 80'000;

bool isChannelMessage (std::span<const std::uint8_t> bytes) noexcept
{
    // The size is tested first, so that an empty message never has its first byte read. Status
    // bytes from 0xf0 up are system messages, which belong to no channel.
    return (bytes.size() == 2 || bytes.size() == 3) && bytes[0] >= 0x80 && bytes[0] <= 0xef
           && std::ranges::all_of (bytes.subspan (1), [] (auto data) { return data < 0x80; });
}
} // namespace

MidiIntake::MidiIntake (MeetingAudioBridge& bridgeToUse, AudioMeters& metersToUse)
    : bridge (bridgeToUse), meters (metersToUse)
{
    block.ensureSize (reservedBlockBytes);
}

void MidiIntake::queueFromHardware (const juce::MidiMessage& message, std::int64_t nowNs) noexcept
{
    const std::span bytes (message.getRawData(), (std::size_t) message.getRawDataSize());

    if (isChannelMessage (bytes))
        queueMidi (hardware, { bytes[0], bytes[1], bytes.size() == 3 ? bytes[2] : std::uint8_t {}, nowNs });
}

void MidiIntake::queueFromKeyboard (int note, bool on, std::int64_t nowNs) noexcept
{
    if (! juce::isPositiveAndBelow (note, midiKeyCount))
        return;

    const auto key = (std::uint8_t) note;
    queueMidi (keyboard, on ? TimedMidiEvent { keyboardNoteOn, key, keyboardVelocity, nowNs }
                            : TimedMidiEvent { keyboardNoteOff, key, 0, nowNs });
}

void MidiIntake::queueMidi (Queue& queue, TimedMidiEvent event) noexcept
{
    if (! queue.push (event))
        requestReset();
}

const juce::MidiBuffer& MidiIntake::collect (int numSamples, double sampleRate, std::int64_t nowNs) noexcept
{
    block.clear();

    // The exchange clears the flag before anything is released, so a request that arrives
    // meanwhile is kept for the next block.
    if (resetRequest.exchange (false))
    {
        releaseEverything();
        return block;
    }

    drainMidi (hardware, numSamples, sampleRate, nowNs);
    drainMidi (keyboard, numSamples, sampleRate, nowNs);
    return block;
}

void MidiIntake::drainMidi (Queue& queue, int numSamples, double sampleRate, std::int64_t nowNs) noexcept
{
    // The block is taken to end at `nowNs`. For 480 samples at 48 kHz it began 10 ms earlier, so
    // an event stamped 4 ms before `nowNs` gets the offset 288.
    const auto blockStartNs = nowNs - (std::int64_t) (numSamples * 1.0e9 / sampleRate);

    // Counted first, so that a flood cannot keep the audio thread here.
    for (auto waiting = queue.size(); waiting > 0; --waiting)
    {
        const auto event = *queue.pop();
        const auto message = juce::MidiMessage::getMessageLengthFromFirstByte (event.status) == 2
                                 ? juce::MidiMessage (event.status, event.data1)
                                 : juce::MidiMessage (event.status, event.data1, event.data2);
        const auto offset = (double) (event.timeNs - blockStartNs) * sampleRate / 1.0e9;

        // An event older than the block moves to its first sample, and one stamped after `nowNs`
        // to its last.
        block.addEvent (message, (int) std::clamp (offset, 0.0, numSamples - 1.0));
        held.follow (message);

        if (message.isNoteOn())
            bridge.noteStruck (event.data1, nowNs / 1000);
    }
}

void MidiIntake::releaseEverything() noexcept
{
    hardware.discard();
    keyboard.discard();
    held.clear();

    for (int channel = 1; channel <= HeldNotes::channelCount; ++channel)
    {
        // The pedal is lifted too, since a synth may let notes ring on under sustain despite the
        // all-notes-off.
        block.addEvent (juce::MidiMessage::controllerEvent (channel, HeldNotes::sustainController, 0), 0);
        block.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
    }
}

void MidiIntake::publishNotes (std::int64_t nowNs) noexcept
{
    const auto sounding = held.sounding();
    bridge.heldVelocity.store (sounding);

    for (std::size_t key = 0; key < midiKeyCount; ++key)
    {
        const bool justStruck = nowNs / 1000 - bridge.noteOnTimeUs[key] < minShownUs;
        meters.notes[key].store (sounding[key] > 0 || justStruck, std::memory_order_relaxed);
    }
}

void MidiIntake::clear() noexcept
{
    hardware.discard();
    keyboard.discard();
    held.clear();
    resetRequest = false;
    bridge.heldVelocity.store ({});

    // Without this, a key struck less than 80 ms ago would show as sounding again at the next
    // `publishNotes`.
    for (auto& time : bridge.noteOnTimeUs)
        time = 0;
}
} // namespace corvane
