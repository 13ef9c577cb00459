/*
 * Converts a frequency to a fractional MIDI note number and chooses the note it is measured
 * against. describePitch starts from the fixed target or the nearest note, and aimAtGuitarString
 * may replace that for an instrument's tuner that is not chromatic. The cents come last because
 * they depend on the final target.
 */
#include "audio/tuner/TunerNote.h"

#include "audio/tuner/TunerSettings.h"
#include "core/Text.h"

#include <cmath>
#include <limits>

namespace corvane
{
namespace
{
constexpr int highestNote = 127, noteOfReference = 69, semitonesPerOctave = 12;

/** False for NaN. */
bool isWithin (double value, double low, double high)
{
    return value >= low && value <= high;
}

void aimAtGuitarString (TunerNote& note, double pitch, int fixedTarget)
{
    auto bestDistance = std::numeric_limits<double>::infinity();

    for (std::size_t i = 0; i < guitarStrings.size(); ++i)
    {
        const auto open = guitarStrings[i];

        // A fixed target that is no open string, such as 60, skips every row, so the caller's
        // target and string 0 remain.
        if (fixedTarget != TunerSettings::automaticTarget && fixedTarget != open)
            continue;

        for (const auto candidate : { open, open + semitonesPerOctave })
        {
            // On a tie the earlier, lower string wins: pitch 51 is one semitone from both 52 and
            // 50, and becomes string 6 with target 52.
            if (const auto distance = std::abs (pitch - candidate); distance < bestDistance)
            {
                bestDistance = distance;
                note.target = candidate;
                note.string = (int) (guitarStrings.size() - i);
            }
        }
    }
}
} // namespace

TunerNote describePitch (const TunerReading& reading, bool instrumentTuner, int target, bool chromatic,
                         double reference)
{
    if (! reading.valid || ! (reading.frequency > 0.0) || ! isWithin (reading.clarity, 0.0, 1.0)
        || ! isWithin (reference, TunerSettings::minReference, TunerSettings::maxReference)
        || ! isWithin (target, TunerSettings::automaticTarget, highestNote))
        return {};

    const auto pitch = noteOfReference + semitonesPerOctave * (std::log2 (reading.frequency) - std::log2 (reference));

    // Within these bounds lround yields 0..127; a pitch of 127.5 would round to 128. An infinite
    // frequency ends here too.
    if (pitch <= -0.5 || pitch >= highestNote + 0.5)
        return {};

    TunerNote note { .valid = true, .nearest = (int) std::lround (pitch) };
    note.target = target >= 0 ? target : note.nearest;

    if (instrumentTuner && ! chromatic)
        aimAtGuitarString (note, pitch, target);

    // A pitch of 40.1 against target 40 gives 10 cents.
    note.cents = (pitch - note.target) * 100.0;
    return note;
}

juce::String noteName (int midiNote)
{
    static constexpr std::array<const char*, semitonesPerOctave> names { "До",  "До#",  "Ре",    "Ре#", "Ми",  "Фа",
                                                                         "Фа#", "Соль", "Соль#", "Ля",  "Ля#", "Си" };

    if (! isWithin (midiNote, 0, highestNote))
        return {};

    return utf8 (names[(std::size_t) (midiNote % semitonesPerOctave)])
           + juce::String (midiNote / semitonesPerOctave - 1);
}

} // namespace corvane
