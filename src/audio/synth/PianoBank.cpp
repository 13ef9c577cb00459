#include "audio/synth/PianoBank.h"

#include "core/Text.h"
#include "platform/Memory.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <future>
#include <optional>

namespace corvane
{
namespace
{
constexpr double maxRecordingSeconds = 35.0;

// The longest recording at the highest rate that sound is recorded at, 107 MB decoded. A header that claims more
// passes the check of its duration only because it claims an absurd rate too.
constexpr juce::int64 maxRecordingFrames = (juce::int64) maxRecordingSeconds * 384'000;

// The recorded C8 rings at 4433 Hz, which is C sharp. Lowered by this much it continues the stretch of the keys
// below it, which rises to 38 cents.
constexpr double topRecordingSharpBy = 0.6;

bool isUsable (const juce::AudioFormatReader& reader)
{
    return std::isfinite (reader.sampleRate) && reader.sampleRate > 0.0 && reader.lengthInSamples >= 2
           && (double) reader.lengthInSamples <= maxRecordingSeconds * reader.sampleRate;
}

/** Empty when memory has run out. */
std::optional<juce::AudioBuffer<float>> stereoBuffer (int frames)
{
    try
    {
        return juce::AudioBuffer<float> (2, frames);
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
}

std::optional<PianoSample> decode (int rootNote, std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (reader->lengthInSamples > maxRecordingFrames)
        return std::nullopt;

    const auto frames = (int) reader->lengthInSamples;
    auto buffer = stereoBuffer (frames);

    if (! buffer)
        return std::nullopt;

    PianoSample sample { rootNote, reader->sampleRate, std::move (*buffer) };
    sample.sharpBy = rootNote == PianoBank::highestRoot ? topRecordingSharpBy : 0.0;

    // In a virtual machine the first touch of each page takes longer than decoding what goes into it.
    for (const int channel : { 0, 1 })
        platform::prepareForWriting (
            std::as_writable_bytes (std::span (sample.sound.getWritePointer (channel), (std::size_t) frames)));

    if (! reader->read (&sample.sound, 0, frames, 0, true, true))
        return std::nullopt;

    return sample;
}
} // namespace

PianoBank PianoBank::load (const juce::File& folder)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // The program's start waits for this, so the recordings are decoded side by side.
    std::vector<std::future<std::optional<PianoSample>>> decoding;

    for (int root = lowestRoot; root <= highestRoot; root += rootStep)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (folder.getChildFile (fileNameOf (root))));

        if (reader == nullptr || ! isUsable (*reader))
            return { {}, utf8 ("Не найден полный банк Salamander: переустановите клиент с папкой sounds.") };

        decoding.push_back (std::async (decode, root, std::move (reader)));
    }

    PianoBank bank;

    for (auto& recording : decoding)
    {
        auto sample = recording.get();

        if (! sample)
            return { {}, utf8 ("Не удалось прочитать банк piano.") };

        bank.samples.push_back (std::move (*sample));
    }

    return bank;
}

juce::String PianoBank::fileNameOf (int rootNote)
{
    static constexpr std::array names { "C", "Cs", "D", "Ds", "E", "F", "Fs", "G", "Gs", "A", "As", "B" };
    return names[(std::size_t) (rootNote % 12)] + juce::String (rootNote / 12 - 1) + ".ogg";
}

} // namespace corvane
