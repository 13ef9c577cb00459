/*
 * Feeds synthetic tones to the tuner's parts and compares what they report with the known
 * frequencies. The detector is driven directly, one sample at a time, so the number of its
 * readings can be checked exactly. The analyzer is polled while samples keep flowing, because its
 * readings appear and expire with a delay. Smoothing and note description are plain functions,
 * tested with literal readings.
 */
#include "audio/tuner/PitchDetector.h"
#include "audio/tuner/TunerAnalyzer.h"
#include "audio/tuner/TunerNote.h"
#include "core/Text.h"
#include "support/Tone.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane
{
namespace
{
using Samples = std::vector<float>;

// Adds up sine partials, where harmonics[i] weights the multiple i + 1 of the base frequency.
// Partials from half the sample rate upwards are left out, since they would fold back as false
// tones: at 16000 Hz a 1500 Hz sawtooth keeps 5 partials, up to 7500 Hz.
Samples harmonicTone (double hertz, const std::vector<double>& harmonics, double rate, double seconds)
{
    Samples sound ((std::size_t) (rate * seconds));

    for (std::size_t i = 0; i < harmonics.size() && hertz * (double) (i + 1) < rate / 2; ++i)
        std::ranges::transform (sound, test::sine (hertz * (double) (i + 1), 0.2 * harmonics[i], sound.size(), rate),
                                sound.begin(), std::plus {});

    return sound;
}

Samples withNoise (Samples sound, float level)
{
    // Default seeding starts the same sequence on each run, so a failure can be repeated.
    std::minstd_rand random;

    for (auto& sample : sound)
        sample += std::uniform_real_distribution (-level, level) (random);

    return sound;
}

// Invalid results are collected too, so callers can count them. Each call starts with a fresh
// detector.
std::vector<TunerReading> readingsOf (const Samples& sound, double rate)
{
    PitchDetector detector;
    detector.reset (rate);
    std::vector<TunerReading> readings;

    for (const auto sample : sound)
        if (detector.process (sample))
            readings.push_back (detector.result());

    return readings;
}

std::vector<double> sawtooth()
{
    std::vector<double> harmonics;

    for (int number = 1; number <= 24; ++number)
        harmonics.push_back (1.0 / number);

    return harmonics;
}

class PitchDetectorAtRate : public testing::TestWithParam<double>
{
};

TEST_P (PitchDetectorAtRate, ReadsRichTonesOverItsWholeRangeToACent)
{
    // The last two timbres tell the true period from the strongest partial: without its
    // fundamental, a 100 Hz tone contains 200, 300, 400 and 500 Hz, yet 100 must be read.
    const std::pair<const char*, std::vector<double>> timbres[] { { "sine", { 1 } },
                                                                  { "sawtooth", sawtooth() },
                                                                  { "reed", { 1, 0, 0.75, 0, 0.5, 0, 0.14, 0, 0.5 } },
                                                                  { "weak fundamental", { 0.1, 1, 0.1, 0.5 } },
                                                                  { "no fundamental", { 0, 1, 0.8, 0.6, 0.4 } } };
    constexpr int steps = 59;

    for (const auto& [name, harmonics] : timbres)
        for (int step = 0; step <= steps; ++step)
        {
            // The 60 tones run from 50 to 1500 Hz in equal ratios of about 1.059, nearly a
            // semitone. Without the cast, the integer division would give 0 for all but the last
            // step.
            const auto hertz = 50.0 * std::pow (30.0, (double) step / steps);
            const auto readings = readingsOf (harmonicTone (hertz, harmonics, GetParam(), 0.15), GetParam());

            ASSERT_FALSE (readings.empty());
            EXPECT_NEAR (centsBetween (hertz, readings.back().frequency), 0.0, 1.0) << name << " at " << hertz << " Hz";
        }
}

INSTANTIATE_TEST_SUITE_P (Rates, PitchDetectorAtRate, testing::Values (16000.0, 44100.0, 48000.0, 96000.0));

TEST (PitchDetector, ASteadyLowStringInNoiseIsReadToAFractionOfACent)
{
    const auto readings = readingsOf (withNoise (harmonicTone (82.41, sawtooth(), 48000, 1.0), 0.02f), 48000);
    ASSERT_EQ (readings.size(), 19u);

    for (const auto& reading : std::span (readings).subspan (3))
    {
        EXPECT_NEAR (centsBetween (82.41, reading.frequency), 0.0, 0.5);
        EXPECT_GT (reading.clarity, 0.99);
    }
}

TEST (PitchDetector, FindsNoPitchWhereThereIsNone)
{
    const std::pair<const char*, Samples> sounds[] { { "silence", Samples (12000) },
                                                     { "offset", Samples (12000, 0.5f) },
                                                     { "not finite", Samples (12000, NAN) },
                                                     { "noise", withNoise (Samples (12000), 0.5f) },
                                                     { "too quiet", test::sine (220, 0.0006, 12000) },
                                                     { "too low", test::sine (45, 0.5, 12000) },
                                                     { "too high", test::sine (1600, 0.5, 12000) } };

    // Expecting four invalid readings, rather than no valid one, also catches a detector that
    // stops reporting.
    for (const auto& [name, sound] : sounds)
        EXPECT_EQ (std::ranges::count (readingsOf (sound, 48000), false, &TunerReading::valid), 4) << name;

    EXPECT_TRUE (readingsOf (test::sine (220, 0.001, 12000), 48000).back().valid);
    // At this rate the 48000 samples last 0.24 s, longer than the 0.15 s that yields readings in
    // the rate test, and still none may come.
    EXPECT_TRUE (readingsOf (test::sine (220, 0.5, 48000), 200000).empty());
}

TEST (TunerReading, IsSmoothedWithinANoteButNotAcrossNotes)
{
    const TunerReading before { 440.0, 1.0, true };
    const auto shownAfterStep = [] (const TunerReading& previous, double cents) {
        return centsBetween (440.0,
                             smoothReading (previous, { 440.0 * std::exp2 (cents / 1200), 1.0, true }).frequency);
    };

    // A step of 79 cents is shown as 51.35, while one of 81 counts as a new note and is shown in
    // full. After an invalid reading there is nothing to smooth with, and an invalid new reading
    // is not covered up by the old one.
    EXPECT_NEAR (shownAfterStep (before, 79), 79 * 0.65, 1.0e-6);
    EXPECT_NEAR (shownAfterStep (before, -81), -81, 1.0e-6);
    EXPECT_NEAR (shownAfterStep ({}, 10), 10, 1.0e-6);
    EXPECT_FALSE (smoothReading (before, {}).valid);
}

TEST (TunerAnalyzer, ReadsEachEnabledChannelUntilItsSoundOrItsSettingsEnd)
{
    TunerAnalyzer tuner;
    // The channel number is the index here. At 48000 Hz, 2400 samples hold 10 whole periods of 200
    // Hz or 25 of 500 Hz, so repeated blocks join without a jump.
    const Samples tones[] { test::sine (200, 0.5, 2400), test::sine (500, 0.5, 2400) };

    const auto hearsWhilePlaying = [&] (int channel, double hertz)
    {
        return test::waitUntil (
            [&]
            {
                // Both channels are fed, whichever is being read, so a disabled one has sound that
                // it must ignore. Pushing with each poll keeps the reading from expiring.
                for (const auto played : { TunerAnalyzer::voice, TunerAnalyzer::instrument })
                    for (const auto sample : tones[played])
                        tuner.push (played, sample);

                return std::abs (tuner.reading (channel).frequency - hertz) < 0.1;
            });
    };

    tuner.setEnabled (TunerAnalyzer::voice, true);
    ASSERT_TRUE (hearsWhilePlaying (TunerAnalyzer::voice, 200));

    for (const auto channel : { TunerAnalyzer::instrument, -1, 2 })
        EXPECT_FALSE (tuner.reading (channel).valid);

    EXPECT_TRUE (test::waitUntil ([&] { return ! tuner.reading (TunerAnalyzer::voice).valid; }));

    tuner.setEnabled (TunerAnalyzer::instrument, true);
    ASSERT_TRUE (hearsWhilePlaying (TunerAnalyzer::instrument, 500));
    tuner.setSampleRate (24000);
    EXPECT_FALSE (tuner.reading (TunerAnalyzer::instrument).valid);

    // The samples are unchanged, but at 24000 Hz they last twice as long, so 500 Hz now reads as
    // 250.
    ASSERT_TRUE (hearsWhilePlaying (TunerAnalyzer::instrument, 250));
    tuner.setEnabled (TunerAnalyzer::instrument, false);
    tuner.setEnabled (TunerAnalyzer::instrument, true);
    EXPECT_FALSE (tuner.reading (TunerAnalyzer::instrument).valid);
}

TEST (TunerNote, AimsAtTheNearestNoteAFixedOneOrAGuitarString)
{
    // A target of -1 leaves the choice to the function, and string 0 means that no string was
    // matched. 164 Hz aims at note 52, an octave above note 40 of string 6, and a fixed 45
    // likewise moves up to 57 for a 220 Hz sound. A fixed 52 belongs to no open string, so it
    // stays and the error is 500 cents.
    const struct
    {
        double hertz;
        bool instrument, chromatic;
        int target;
        double reference;
        TunerNote note;
    } cases[] { { 442, false, false, -1, 442, { true, 69, 69, 0, 0 } },
                { 440, false, false, 67, 440, { true, 69, 67, 0, 200 } },
                { 83, true, false, -1, 440, { true, 40, 40, 6, 12.4 } },
                { 164, true, false, -1, 440, { true, 52, 52, 6, -8.6 } },
                { 329.63, true, false, -1, 440, { true, 64, 64, 1, 0 } },
                { 87.31, true, false, -1, 440, { true, 41, 40, 6, 100 } },
                { 87.31, true, true, -1, 440, { true, 41, 41, 0, 0 } },
                { 220, true, false, 45, 440, { true, 57, 57, 5, 0 } },
                { 220, true, false, 52, 440, { true, 57, 52, 0, 500 } },
                { 440, false, false, -1, 399, {} },
                { 440, false, false, -1, NAN, {} },
                { 440, false, false, 128, 440, {} },
                { 440, false, false, -2, 440, {} },
                { 7, false, false, -1, 440, {} },
                { INFINITY, false, false, -1, 440, {} },
                { NAN, false, false, -1, 440, {} } };

    for (const auto& [hertz, instrument, chromatic, target, reference, expected] : cases)
    {
        const auto note = describePitch ({ hertz, 0.9, true }, instrument, target, chromatic, reference);
        EXPECT_EQ (std::tie (note.valid, note.nearest, note.target, note.string),
                   std::tie (expected.valid, expected.nearest, expected.target, expected.string))
            << hertz;
        EXPECT_NEAR (note.cents, expected.cents, 0.1) << hertz;
    }

    EXPECT_FALSE (describePitch ({ 440, 0.9, false }, false, -1, false, 440).valid);
}

// The octave is note / 12 - 1, so 69 gives 5 - 1 = 4 and its remainder 9 selects the name. Notes
// outside 0 to 127 give an empty name.
TEST (TunerNote, NamesNotesInRussian)
{
    for (const auto& [note, name] :
         { std::pair { 0, "До-1" }, { 69, "Ля4" }, { 116, "Соль#8" }, { -1, "" }, { 128, "" } })
        EXPECT_EQ (noteName (note), utf8 (name));
}
} // namespace
} // namespace corvane
