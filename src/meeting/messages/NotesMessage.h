#pragma once

#include "audio/MeetingAudioBridge.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace corvane
{
/** The "notes" message: the whole state of a keyboard, so that a lost one needs no repeating. */
struct NotesMessage
{
    /** A key struck lately. The counter tells a new strike from the same one told again. */
    struct Attack
    {
        std::uint8_t key = 0;
        std::uint32_t counter = 0;
    };

    std::int64_t sequence = 0;
    HeldVelocities notes {};
    std::vector<Attack> attacks;
    std::int64_t sentUs = 0;
    double level = 0.0;
    bool clockReady = false;
};

juce::var notesToVar (const NotesMessage&);

/** Writes `out` only when every member is valid. */
bool notesFromVar (const juce::var& message, NotesMessage& out);

/** The compact form, or nothing for an invalid message.

    Both forms hold: tag, sequence, sentUs, level, clockReady, the numbers of held keys and of attacks, then
    (key, velocity) and (key, counter) in ascending order. "QNT1" has 64-bit times, a double and 32-bit counters;
    "QNT2" has varints and a float, is padded with zeros to 31 bytes, and gives way to "QNT1" where that is shorter. */
juce::MemoryBlock encodeNotesMessage (const juce::var& message, bool version2);

/** Turns either compact form back into the JSON form. */
bool decodeNotesMessage (const void* data, std::size_t size, juce::var& message);
} // namespace corvane
