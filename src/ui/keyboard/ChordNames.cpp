/*
 * Names a set of held notes by collecting them in ascending order and choosing by their number.
 * Two notes become an interval. Three or more are reduced to semitone steps above a trial root and
 * compared with a table of chord shapes. A single note, or a set that fits no shape, is listed by
 * name.
 */
#include "ui/keyboard/ChordNames.h"

#include "core/Text.h"

#include <array>
#include <vector>

namespace corvane
{
namespace
{
constexpr int octave = 12;

constexpr std::array<const char*, octave> pitchClassNames { "C",     "C#/Db", "D",     "D#/Eb", "E",     "F",
                                                            "F#/Gb", "G",     "G#/Ab", "A",     "A#/Bb", "B" };

constexpr std::array<const char*, octave> intervalNames { "прима",          "малая секунда",  "большая секунда",
                                                          "малая терция",   "большая терция", "чистая кварта",
                                                          "тритон",         "чистая квинта",  "малая секста",
                                                          "большая секста", "малая септима",  "большая септима" };

/** A set with bit n for n semitones above the root. */
constexpr unsigned semitones (auto... steps)
{
    // Steps 0, 4 and 7 give 1 + 16 + 128 = 145.
    return ((1u << steps) | ...);
}

struct ChordShape
{
    unsigned steps;
    const char* suffix;
};

// No two shapes have the same steps, so their order does not matter. One set of notes may still
// fit two roots: C E G A is "C6" over C and "Am7" over A.
constexpr ChordShape chordShapes[] {
    { semitones (0, 4, 7), "" },         { semitones (0, 3, 7), "m" },        { semitones (0, 3, 6), "dim" },
    { semitones (0, 4, 8), "aug" },      { semitones (0, 2, 7), "sus2" },     { semitones (0, 5, 7), "sus4" },
    { semitones (0, 4, 7, 10), "7" },    { semitones (0, 4, 7, 11), "maj7" }, { semitones (0, 3, 7, 10), "m7" },
    { semitones (0, 3, 6, 10), "m7b5" }, { semitones (0, 3, 6, 9), "dim7" },  { semitones (0, 4, 7, 9), "6" },
    { semitones (0, 3, 7, 9), "m6" },    { semitones (0, 2, 4, 7), "add9" },
};

juce::String intervalName (int distance)
{
    if (distance == octave)
        return utf8 ("октава");

    // A distance of 16 gives the name for 4 semitones plus one octave.
    const auto simple = utf8 (intervalNames[(std::size_t) (distance % octave)]);
    return distance < octave ? simple : simple + " + " + juce::String (distance / octave) + utf8 (" окт.");
}

/** Empty when the notes are no known chord. Where several roots fit, the bass wins, then the next above it. */
juce::String chordSymbol (const std::vector<int>& notes)
{
    // Needs a non-empty list in ascending order; the caller passes at least three notes.
    const int bass = notes.front();

    for (int aboveBass = 0; aboveBass < octave; ++aboveBass)
    {
        const int root = (bass + aboveBass) % octave;
        unsigned steps = 0;

        for (const int note : notes)
            steps |= semitones ((note + octave - root) % octave);

        for (const auto& shape : chordShapes)
            if (shape.steps == steps)
                return pitchName (root, false) + shape.suffix + (aboveBass > 0 ? "/" + pitchName (bass, false) : "");
    }

    return {};
}
} // namespace

juce::String pitchName (int note, bool withOctave)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return {};

    const juce::String name (pitchClassNames[(std::size_t) (note % octave)]);
    // Note 60 gives 60 / 12 - 1 = 4, and notes 0 to 11 are in octave -1.
    return withOctave ? name + juce::String (note / octave - 1) : name;
}

juce::String chordName (std::span<const std::uint8_t, 128> held)
{
    std::vector<int> notes;
    juce::StringArray names;

    for (int note = 0; note < (int) held.size(); ++note)
    {
        if (held[(std::size_t) note] != 0)
        {
            notes.push_back (note);
            names.add (pitchName (note, true));
        }
    }

    if (notes.size() == 2)
        return names.joinIntoString (" - ") + ": " + intervalName (notes[1] - notes[0]);

    const auto symbol = notes.size() > 2 ? chordSymbol (notes) : juce::String();
    return symbol.isNotEmpty() ? symbol : names.joinIntoString (" ");
}
} // namespace corvane
