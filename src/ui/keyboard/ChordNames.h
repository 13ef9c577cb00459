#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <span>

namespace corvane
{
/** "C#/Db4" for note 61, or "C#/Db" without the octave; empty for a note outside 0..127. */
juce::String pitchName (int note, bool withOctave);

/** Names the held (non-zero) MIDI notes: a note, an interval, a chord symbol such as "Am7" or "C/E", or else a list
    of the notes. Empty when nothing is held. */
juce::String chordName (std::span<const std::uint8_t, 128> held);
} // namespace corvane
