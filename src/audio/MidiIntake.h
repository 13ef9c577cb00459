#pragma once

#include "audio/AudioMeters.h"
#include "audio/HeldNotes.h"
#include "audio/MeetingAudioBridge.h"
#include "core/SpscRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** Brings MIDI from the hardware input and the on-screen keyboard to the audio thread without locking, and tells the
    user interface and the meeting which keys sound.

    Each event is played exactly one block after it arrived, which keeps the player's timing within the block.
    A queue that overflows releases every note, since it may have lost a note-off. */
class MidiIntake
{
public:
    MidiIntake (MeetingAudioBridge&, AudioMeters&);

    /** MIDI thread. Anything but a well-formed channel message is ignored. */
    void queueFromHardware (const juce::MidiMessage&, std::int64_t nowNs) noexcept;

    /** Message thread. A note outside 0..127 is ignored. */
    void queueFromKeyboard (int note, bool on, std::int64_t nowNs) noexcept;

    /** Any thread. The next block drops what is queued and releases every note and pedal. */
    void requestReset() noexcept { resetRequest = true; }

    /** Audio thread. The events of the block that ends now; valid until the next call. */
    const juce::MidiBuffer& collect (int numSamples, double sampleRate, std::int64_t nowNs) noexcept;

    /** Audio thread, once per block. */
    void publishNotes (std::int64_t nowNs) noexcept;

    /** While no block runs: forgets which keys and pedals are down. */
    void forgetNotes() noexcept { held.clear(); }

    /** While no block runs and nothing queues: forgets everything, and publishes that no key sounds. */
    void clear() noexcept;

private:
    struct TimedMidiEvent
    {
        std::uint8_t status = 0, data1 = 0, data2 = 0;
        std::int64_t timeNs = 0;
    };

    using Queue = SpscRing<TimedMidiEvent, 1024>;

    void queueMidi (Queue&, TimedMidiEvent) noexcept;
    void drainMidi (Queue&, int numSamples, double sampleRate, std::int64_t nowNs) noexcept;
    void releaseEverything() noexcept;

    MeetingAudioBridge& bridge;
    AudioMeters& meters;
    Queue hardware, keyboard;
    std::atomic<bool> resetRequest { false };
    juce::MidiBuffer block;
    HeldNotes held;
};
} // namespace corvane
