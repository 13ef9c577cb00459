#pragma once

#include "audio/MeetingAudioBridge.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace corvane
{
/** Follows MIDI to know which keys sound: those held down, and those that a sustain pedal keeps. One thread. */
class HeldNotes
{
public:
    static constexpr int channelCount = 16;
    static constexpr int sustainController = 64;

    /** Takes any channel message whose data bytes are valid. */
    void follow (const juce::MidiMessage&) noexcept;

    void clear() noexcept { channels = {}; }

    HeldVelocities sounding() const noexcept;

private:
    struct Channel
    {
        HeldVelocities pressed {}, sounding {};
        bool sustain = false;

        /** Without the pedal, nothing sounds but what is pressed. */
        void damp() noexcept
        {
            if (! sustain)
                sounding = pressed;
        }
    };

    std::array<Channel, channelCount> channels {};
};
} // namespace corvane
