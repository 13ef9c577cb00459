#pragma once

#include "audio/tuner/TunerReading.h"

#include <juce_core/juce_core.h>

#include <array>

namespace corvane
{

/** What a tuner shows for a reading. */
struct TunerNote
{
    bool valid = false;
    int nearest = -1;   ///< the MIDI note closest to the sound
    int target = -1;    ///< the MIDI note being tuned to
    int string = 0;     ///< guitar string, 6 (low E) .. 1; 0 when none applies
    double cents = 0.0; ///< from `target`; positive is sharp
};

/** The open strings of a guitar in standard tuning as MIDI notes, from the sixth to the first. */
inline constexpr std::array<int, 6> guitarStrings { 40, 45, 50, 55, 59, 64 };

/** Names a reading against `target` (a MIDI note, or -1 for the nearest) with A4 at `reference` Hz.

    The instrument's tuner, unless it is chromatic, aims at the nearest guitar string, open or at the twelfth fret;
    a fixed target then chooses the string. Not valid when the reading is not, or an argument is out of range. */
TunerNote describePitch (const TunerReading&, bool instrumentTuner, int target, bool chromatic, double reference);

/** The Russian name and octave: 60 is "До4". Empty outside 0..127. */
juce::String noteName (int midiNote);

} // namespace corvane
