/*
 * Plays the built-in sounds through raw MIDI bytes and judges them by the samples they render:
 * peak, amplitude at one frequency, and pitch. EachSound runs the shared rules of keys, pedal,
 * bend and voices on a sampler and on both tone generators; the tests after it cover what is
 * particular to one of them. Rendering moves a sound forward in time, so each measurement also
 * uses up part of a fade or a recording. The bank tests put changed recordings into a temporary
 * folder and expect one bad file to silence the whole piano.
 */
#include "audio/synth/PianoSampler.h"
#include "audio/synth/SynthChain.h"
#include "audio/synth/ToneGenerator.h"
#include "audio/tuner/FrameSpectrum.h"
#include "audio/tuner/TunerReading.h"
#include "core/Text.h"
#include "support/TempFolder.h"
#include "support/Tone.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using Samples = std::vector<float>;
// Status bytes for the first channel; adding n addresses the channel n places higher. The pedal is
// a controller number, not a status.
constexpr int noteOn = 0x90, noteOff = 0x80, controller = 0xb0, wheel = 0xe0, pedal = 64;

double hertzOf (double note)
{
    // Equal temperament, with fractions of a note allowed: 69 gives 440 Hz, 81 gives 880 Hz.
    return 440.0 * std::exp2 ((note - 69) / 12.0);
}

Samples render (BuiltInSound& sound, double seconds, double rate = 48000.0)
{
    // The rate only sets how many samples are asked for. The caller has to prepare the sound for
    // the same rate, or the result lasts a different time than it says.
    Samples left ((std::size_t) (seconds * rate)), right (left.size());
    sound.render (left.data(), right.data(), (int) left.size());
    return left;
}

/** Of one note, over 20 ms. */
double levelOf (BuiltInSound& sound, int note)
{
    return test::toneAmplitude (render (sound, 0.02), hertzOf (note));
}

/** Two recordings of steady sines, which differ in level to show which one plays. */
PianoBank sineBank()
{
    // The roots 69 and 72 meet between 70 and 71, and a peak near 0.5 or 0.25 at full velocity
    // tells which was chosen. Five seconds outlast the notes that have to keep sounding.
    PianoBank bank;

    for (const auto& [root, level] : { std::pair { 69, 0.5 }, { 72, 0.25 } })
    {
        const auto tone = test::sine (hertzOf (root), level, 5 * 48000);
        auto& sample = bank.samples.emplace_back (PianoSample { root, 48000.0, { 2, (int) tone.size() } });

        for (const auto channel : { 0, 1 })
            sample.sound.copyFrom (channel, 0, tone.data(), (int) tone.size());
    }

    return bank;
}

std::unique_ptr<BuiltInSound> makeSound (const std::string& name)
{
    if (name == "piano")
        return std::make_unique<PianoSampler> (sineBank());

    return std::make_unique<ToneGenerator> (name == "organ" ? ToneGenerator::Kind::organ : ToneGenerator::Kind::sine);
}

class EachSound : public testing::TestWithParam<std::string>
{
protected:
    bool soundsAfter (double seconds)
    {
        // The wait is rendered and thrown away; only the 10 ms after it are judged, and a single
        // nonzero sample counts as sound.
        render (*sound, seconds);
        return test::peak (render (*sound, 0.01)) > 0.0f;
    }

    const std::unique_ptr<BuiltInSound> sound = makeSound (GetParam());
};

TEST_P (EachSound, ANoteLastsWhileItsKeyOrItsChannelsPedalIsDown)
{
    using Events = std::vector<std::array<int, 3>>;

    // Each list is sent to a note 69 that already sounds. A pedal value of 64 counts as down and
    // 63 as up. Controller 123 respects a held pedal, 120 cuts the sound in spite of it, and 121
    // lifts it. An event with a data byte above 127 is ignored whole, even if its status is a note
    // off.
    const std::tuple<const char*, Events, bool> cases[] {
        { "held", {}, true },
        { "note off", { { noteOff, 69, 0 } }, false },
        { "velocity 0", { { noteOn, 69, 0 } }, false },
        { "other keys", { { noteOff, 70, 0 }, { noteOff + 1, 69, 0 }, { controller + 1, 120, 0 } }, true },
        { "not MIDI", { { noteOff, 69, 200 } }, true },
        { "pedal", { { controller, pedal, 64 }, { noteOff, 69, 0 }, { controller, 123, 0 } }, true },
        { "other pedal", { { controller + 1, pedal, 127 }, { noteOff, 69, 0 } }, false },
        { "pedal up", { { controller, pedal, 127 }, { noteOff, 69, 0 }, { controller, pedal, 63 } }, false },
        { "pedal up, key down", { { controller, pedal, 127 }, { controller, pedal, 0 } }, true },
        { "controllers reset", { { controller, pedal, 127 }, { noteOff, 69, 0 }, { controller, 121, 0 } }, false },
        { "all notes off", { { noteOn, 69, 90 }, { controller, 123, 0 } }, false },
        { "all sound off", { { controller, pedal, 127 }, { controller, 120, 0 } }, false }
    };

    for (const auto& [name, events, lasts] : cases)
    {
        // The reset also has to forget the pedal, as some cases leave it down and would otherwise
        // hold the note of the next one.
        sound->reset();
        sound->handleMidi (noteOn, 69, 127);
        ASSERT_TRUE (soundsAfter (0.02));

        for (const auto& [status, data1, data2] : events)
            sound->handleMidi (status, data1, data2);

        // In 2.2 s a released note must have faded to exact zero, while a held one is still well
        // inside its five-second recording.
        EXPECT_EQ (soundsAfter (2.2), lasts) << name;
    }
}

TEST_P (EachSound, IsInTuneAtAnyRateAndBendsTwoSemitones)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        const auto centsFrom = [&] (double note)
        {
            return centsBetween (hertzOf (note),
                                 FrameSpectrum (render (*sound, 0.3, rate), rate).refine (hertzOf (note + 0.1)));
        };

        sound->prepare (rate);
        sound->handleMidi (noteOn + 3, 70, 100);
        EXPECT_NEAR (centsFrom (70), 0.0, 0.1);
        // Both data bytes at zero are the lowest wheel position, two semitones down: 70 sounds as
        // 68. The full bend sent next belongs to another channel and must not count.
        sound->handleMidi (wheel + 3, 0, 0);
        sound->handleMidi (wheel + 4, 127, 127);
        EXPECT_NEAR (centsFrom (68), 0.0, 0.1);
        sound->handleMidi (controller + 3, 121, 0);
        EXPECT_NEAR (centsFrom (70), 0.0, 0.1);
    }
}

TEST_P (EachSound, TheSixtyFifthNoteTakesTheOldestVoice)
{
    for (const auto others : { 63, 64 })
    {
        sound->reset();
        // This note is cut before the others start and has to give its voice back; otherwise note
        // 69 would already be displaced with 63 others.
        sound->handleMidi (noteOn + 1, 0, 1);
        sound->handleMidi (noteOn, 69, 127);
        sound->handleMidi (controller + 1, 120, 0);

        // With 63 others, 64 notes sound together and note 69 survives. One more makes 65, and
        // note 69, by then the oldest, loses its voice.
        for (int note = 0; note < others; ++note)
            sound->handleMidi (noteOn + 1, note, 1);

        // Cutting the other channel leaves note 69 as the only thing that can still be heard.
        sound->handleMidi (controller + 1, 120, 0);
        EXPECT_EQ (soundsAfter (0.02), others == 63);
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltIn, EachSound, testing::Values ("piano", "sine", "organ"),
                          [] (const auto& sound) { return sound.param; });

TEST (ToneGenerator, ARepeatedNoteRestartsItsVoiceAndFadesInItsReleaseTime)
{
    ToneGenerator sine (ToneGenerator::Kind::sine);
    sine.handleMidi (noteOn, 69, 127);
    sine.handleMidi (noteOn, 69, 127);
    // One voice peaks at 0.08; a second voice for the same key would bring it to 0.16.
    EXPECT_NEAR (test::peak (render (sine, 0.1)), 0.08, 0.0001);

    sine.handleMidi (noteOff, 69, 0);
    render (sine, 0.05);
    // The 20 ms measured here run from 50 to 70 ms after the release. Their middle, 60 ms, is at
    // half level, as in a straight fade of 120 ms; the last render then ends at 121 ms.
    EXPECT_NEAR (levelOf (sine, 69), 0.04, 0.001);

    // A fading note is not brought back by the pedal.
    sine.handleMidi (controller, pedal, 127);
    sine.handleMidi (controller, 123, 0);
    render (sine, 0.051);
    EXPECT_EQ (test::peak (render (sine, 0.01)), 0.0f);
}

TEST (ToneGenerator, TheOrganSoundsAnOctaveBelowTooAndNeverAliases)
{
    ToneGenerator organ (ToneGenerator::Kind::organ);
    organ.handleMidi (noteOn, 69, 127);
    const auto low = render (organ, 1.0);
    EXPECT_NEAR (test::toneAmplitude (low, 220), 0.023, 0.001);
    EXPECT_NEAR (test::toneAmplitude (low, 440), 0.055, 0.001);

    organ.reset();
    organ.handleMidi (noteOn, 117, 127);
    // Note 105, an octave below the key, is 3520 Hz. Its eighth harmonic, 28160 Hz, lies above
    // half the rate and would fold back to 48000 - 28160 = 19840 Hz.
    EXPECT_LT (test::toneAmplitude (render (organ, 1.0), 48000 - 8 * hertzOf (105)), 1.0e-5);

    // At this rate nothing above 4000 Hz can be played, and even the octave below note 127 is
    // about 6272 Hz. The 3520 Hz part of the previous note would fit, so preparing has to end that
    // note.
    organ.prepare (8000);
    organ.handleMidi (noteOn, 127, 127);
    EXPECT_EQ (test::peak (render (organ, 0.1)), 0.0f);
}

TEST (PianoSampler, PlaysTheNearestRecordingUntilItEnds)
{
    PianoSampler piano (sineBank());

    for (const auto& [note, level] : { std::pair { 50, 0.5 }, { 70, 0.5 }, { 71, 0.25 }, { 96, 0.25 } })
    {
        piano.reset();
        piano.handleMidi (noteOn, note, 64);
        EXPECT_NEAR (test::peak (render (piano, 0.1)), level * 64 / 127, 0.001) << note;
    }

    // The last note, 96, is two octaves above its root and reads the recording at four times the
    // speed, so 5 s last 1.25 s. With the 0.1 s already rendered this reaches 1.26 s.
    render (piano, 1.16);
    EXPECT_EQ (test::peak (render (piano, 0.1)), 0.0f);
}

TEST (PianoSampler, RepeatedKeysStackAndALatePedalCatchesTheFade)
{
    PianoSampler piano (sineBank());
    piano.handleMidi (noteOn, 69, 127);
    piano.handleMidi (noteOn, 69, 127);
    // Both notes start on the same sample and so in phase: 0.5 + 0.5 = 1. A restarted voice would
    // give only 0.5.
    EXPECT_NEAR (test::peak (render (piano, 0.1)), 1.0, 0.001);

    piano.handleMidi (noteOff, 69, 0);
    render (piano, 0.18);
    piano.handleMidi (controller, pedal, 127);
    render (piano, 1.0);
    // The pedal freezes the fade where it finds it: 0.18 s after the release the level is down to
    // exp (-1), about 0.37, and a second later it is still there. One note off has released both
    // voices.
    EXPECT_NEAR (levelOf (piano, 69), std::exp (-1.0), 0.005);
}

TEST (PianoBank, OneMissingOrDamagedRecordingLeavesThePianoSilent)
{
    const test::TempFolder temp;

    for (const auto& file : SynthChain::installedPianoFolder().findChildFiles (juce::File::findFiles, false))
        if (file.getFileName() != "Ds1.ogg")
            file.createSymbolicLink (temp.folder().getChildFile (file.getFileName()), false);

    // Without this an empty installation would pass too, since a folder with no recordings is also
    // an incomplete bank.
    ASSERT_GE (temp.folder().getNumberOfChildFiles (juce::File::findFiles), 29);

    for (const auto damaged : { false, true })
    {
        if (damaged)
            temp.file ("Ds1.ogg").replaceWithText ("OggS, and no more");

        PianoSampler piano (PianoBank::load (temp.folder()));
        EXPECT_TRUE (piano.bank.status.startsWith (utf8 ("Не найден полный банк")));
        // Key 21 is not the pitch of the lost recording: the whole piano has to fall silent, not
        // just the keys around the gap.
        piano.handleMidi (noteOn, 21, 127);
        EXPECT_EQ (test::peak (render (piano, 0.1)), 0.0f);
    }
}

/** A second of a tone, written as the bank's recordings are. At the best quality it takes several pages, and only
    then does the last page alone tell the length. */
juce::MemoryBlock oggRecording()
{
    juce::MemoryBlock bytes;
    const auto tone = test::sine (440.0, 0.5, 48000);
    const float* channels[] { tone.data(), tone.data() };
    juce::OggVorbisAudioFormat format;
    {
        // The writer owns the stream and finishes the file when it is destroyed, so this scope has
        // to close before the bytes are returned.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            new juce::MemoryOutputStream (bytes, false), 48000.0, 2, 16, {}, format.getQualityOptions().size() - 1));
        writer->writeFromFloatArrays (channels, 2, (int) tone.size());
    }
    return bytes;
}

/** Each page of the stream checks its own bytes, with this field counted as zero. */
void renewChecksum (std::span<std::uint8_t> page)
{
    constexpr std::size_t checksumAt = 22;
    // The old checksum must be cleared first, because it lies inside the bytes being summed.
    std::fill_n (page.begin() + checksumAt, 4, 0);
    std::uint32_t sum = 0;

    for (const auto byte : page)
    {
        // Bytes enter at the top and bits leave there, highest first, starting from zero and with
        // no final inversion. The more common reflected CRC-32 would give another value, and a
        // decoder would reject the page.
        sum ^= std::uint32_t { byte } << 24;

        for (int bit = 0; bit < 8; ++bit)
            sum = (sum & 0x8000'0000u) != 0 ? (sum << 1) ^ 0x04c1'1db7u : sum << 1;
    }

    for (int i = 0; i < 4; ++i)
        page[checksumAt + (std::size_t) i] = (std::uint8_t) (sum >> (8 * i));
}

/** The recording, with a first packet that claims this rate and a last page that claims this length. */
juce::MemoryBlock claiming (juce::MemoryBlock ogg, std::uint32_t rate, std::uint64_t frames)
{
    // The block came in by value, so the caller's recording stays honest. The span edits this copy
    // in place and never changes its size.
    const std::span bytes (static_cast<std::uint8_t*> (ogg.getData()), ogg.getSize());
    constexpr std::size_t endPositionAt = 6, segmentCountAt = 26, headerSize = 27;
    constexpr std::string_view identification ("\x01vorbis", 7);
    constexpr std::size_t rateInIdentification = 12;

    for (std::size_t start = 0; start < bytes.size();)
    {
        const auto segments = bytes[start + segmentCountAt];
        // A page is its fixed header, a table with one length byte per segment, and the segments.
        // One segment of 30 bytes makes 27 + 1 + 30 = 58 bytes, with the packet at 28 and its rate
        // field at 40.
        auto size = headerSize + segments;

        for (std::size_t i = 0; i < segments; ++i)
            size += bytes[start + headerSize + i];

        const auto page = bytes.subspan (start, size);
        const auto packet = page.subspan (headerSize + segments);

        if (std::string_view ((const char*) packet.data(), identification.size()) == identification)
            for (int i = 0; i < 4; ++i)
                packet[rateInIdentification + (std::size_t) i] = (std::uint8_t) (rate >> (8 * i));

        if (start + size == bytes.size())
            for (int i = 0; i < 8; ++i)
                page[endPositionAt + (std::size_t) i] = (std::uint8_t) (frames >> (8 * i));

        // This has to follow both edits. A page that was not edited gets the same checksum again.
        renewChecksum (page);
        start += size;
    }

    return ogg;
}

TEST (PianoBank, ARecordingThatClaimsAbsurdlyManyFramesLeavesThePianoSilent)
{
    const test::TempFolder temp;
    const auto honest = oggRecording();

    for (int root = PianoBank::lowestRoot; root <= PianoBank::highestRoot; root += PianoBank::rootStep)
        temp.file (PianoBank::fileNameOf (root)).replaceWithData (honest.getData(), honest.getSize());

    // The bank loads with the honest recording under every name, so a later failure can come only
    // from the one file replaced below.
    ASSERT_EQ (PianoBank::load (temp.folder()).status, "");

    // Both claim less than 35 seconds. The first is more frames than an int counts.
    const std::pair<std::uint32_t, std::uint64_t> claims[] { { 200'000'000, 0xf000'0000 }, { 1'000'000, 20'000'000 } };

    for (const auto& [rate, frames] : claims)
    {
        const auto lying = claiming (honest, rate, frames);
        temp.file ("Fs4.ogg").replaceWithData (lying.getData(), lying.getSize());

        PianoSampler piano (PianoBank::load (temp.folder()));
        EXPECT_EQ (piano.bank.status, utf8 ("Не удалось прочитать банк piano.")) << rate;
        piano.handleMidi (noteOn, 66, 127);
        EXPECT_EQ (test::peak (render (piano, 0.1)), 0.0f);
    }
}

TEST (PianoBank, TheInstalledPianoSoundsAllItsKeysInTune)
{
    PianoSampler piano (PianoBank::load (SynthChain::installedPianoFolder()));
    ASSERT_EQ (piano.bank.status, "");
    piano.prepare (44100);

    for (int note = 21; note <= 108; ++note)
    {
        piano.reset();
        piano.handleMidi (noteOn, note, 127);
        // Low notes lie closer together in hertz, so they need a longer stretch to be told apart.
        const auto sound = render (piano, note < 60 ? 1.0 : 0.25, 44100);
        EXPECT_GT (test::peak (sound), 0.01f) << note;

        // The lowest strings have next to no fundamental.
        const auto partial = hertzOf (note) * (note < 36 ? 4 : 1);
        const FrameSpectrum spectrum (sound, 44100);
        auto loudest = std::pair { 0.0, 0 };

        // Pairs compare by share first and by cents on a tie. An empty spectrum therefore ends at
        // 150 cents and fails, and so does a key one semitone off, which shows up near 100.
        for (int cents = -150; cents <= 150; cents += note < 84 ? 3 : 1)
            loudest = std::max (loudest, { spectrum.shareAt (partial * std::exp2 (cents / 1200.0)), cents });

        // A piano is tuned wide: flat at the bottom and sharp at the top.
        EXPECT_NEAR (loudest.second, 0, note >= 36 && note <= 91 ? 15 : 42) << note;
    }
}
} // namespace
} // namespace corvane
