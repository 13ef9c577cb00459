/*
 * Works out which keys sound by keeping, for each channel, the pressed keys apart from the
 * sounding ones, and merges the channels by the highest velocity when asked.
 */
#include "audio/HeldNotes.h"

#include <algorithm>

namespace corvane
{
void HeldNotes::follow (const juce::MidiMessage& message) noexcept
{
    auto& channel = channels[(std::size_t) message.getChannel() - 1];
    const auto key = (std::size_t) message.getNoteNumber();

    if (message.isNoteOn())
        channel.pressed[key] = channel.sounding[key] = message.getVelocity();
    else if (message.isNoteOff())
        channel.pressed[key] = 0;
    else if (message.isControllerOfType (sustainController))
        channel.sustain = message.isSustainPedalOn();
    else if (message.isAllSoundOff())
        channel.pressed = channel.sounding = {};
    else if (message.isAllNotesOff())
        channel.pressed = {};
    else if (message.isResetAllControllers())
        channel.sustain = false;

    // With the pedal down, a key struck at 90 and released has pressed at 0 but sounding still at
    // 90; the message that lifts the pedal ends it here.
    channel.damp();
}

HeldVelocities HeldNotes::sounding() const noexcept
{
    HeldVelocities loudest {};

    for (const auto& channel : channels)
        for (std::size_t key = 0; key < midiKeyCount; ++key)
            loudest[key] = std::max (loudest[key], channel.sounding[key]);

    return loudest;
}
} // namespace corvane
