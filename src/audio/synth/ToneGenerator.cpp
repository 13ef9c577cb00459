/*
 * Computes sine and organ notes sample by sample, adding each voice equally to both sides.
 * `startNote` claims a voice and `tune` turns its key and bend into a phase step; `render` then
 * moves envelope and phase and scales what `sampleOf` reads. The organ reads a shared table of
 * finished waveforms, so a voice costs one lookup however many harmonics it has.
 */
#include "audio/synth/ToneGenerator.h"

#include <numbers>

namespace corvane
{
namespace
{
struct Voicing
{
    double attackSeconds, releaseSeconds;
    double fundamentalOfA4Hz;
    float level;
};

constexpr Voicing sineVoicing { 0.006, 0.12, 440.0, 0.08f };

// The organ's fundamental is a 16-foot stop, an octave below the key; the note's own pitch is the second harmonic.
constexpr Voicing organVoicing { 0.012, 0.09, 220.0, 0.1f };
constexpr std::array organHarmonics { 0.23, 0.55, 0.06, 0.29, 0.04, 0.12, 0.02, 0.12, 0.015, 0.035, 0.012, 0.045 };

// Pipes know nothing of touch, so velocity moves only this share of the level.
constexpr float organTouch = 0.25f;

// Of the rate. Harmonics above it are left out, where they would alias.
constexpr double highestHarmonicShare = 0.48;

constexpr int noteA4 = 69;
constexpr double twoPi = 2.0 * std::numbers::pi;
} // namespace

/** One cycle for each number of harmonics, with its first sample repeated at the end for the interpolation. */
struct ToneGenerator::OrganTable
{
    static constexpr std::size_t length = 512;

    OrganTable()
    {
        for (std::size_t harmonic = 1; harmonic < rows.size(); ++harmonic)
            for (std::size_t i = 0; i <= length; ++i)
            {
                // The remainder is taken before the division, so the last entry equals the first
                // exactly: harmonic 12 at i = 512 gives 6144 % 512 = 0.
                const auto angle = twoPi * (double) (harmonic * i % length) / length;
                // Row n is row n - 1 plus one harmonic; row 0 stays silent.
                rows[harmonic][i] = rows[harmonic - 1][i] + (float) (organHarmonics[harmonic - 1] * std::sin (angle));
            }
    }

    // `phase` must be at least 0 and below 1, or `index + 1` would leave the row.
    float at (std::size_t harmonics, double phase) const noexcept
    {
        const auto position = phase * length;
        const auto index = (std::size_t) position;
        const auto& row = rows[harmonics];
        return row[index] + (row[index + 1] - row[index]) * (float) (position - (double) index);
    }

    std::array<std::array<float, length + 1>, organHarmonics.size() + 1> rows {};
};

ToneGenerator::ToneGenerator (Kind kind)
{
    if (kind == Kind::organ)
    {
        // Built once, when the first organ is constructed, and shared by later ones, so `render`
        // never has to compute it.
        static const OrganTable table;
        organ = &table;
    }
}

void ToneGenerator::render (float* left, float* right, int frames) noexcept
{
    const auto& voicing = organ != nullptr ? organVoicing : sineVoicing;
    // Per sample: at 48 kHz the sine rises in 288 samples and falls in 5760.
    const auto attackStep = (float) (1.0 / (sampleRate * voicing.attackSeconds));
    const auto releaseStep = (float) (1.0 / (sampleRate * voicing.releaseSeconds));

    for (auto& voice : voices)
    {
        for (int i = 0; i < frames && voice.active; ++i)
        {
            // The envelope moves before the test below, so a new voice, which starts at 0, is not
            // taken for a finished one.
            voice.envelope = std::clamp (voice.envelope + (voice.released ? -releaseStep : attackStep), 0.0f, 1.0f);
            voice.active = voice.envelope > 0.0f;
            voice.phase += voice.increment;
            voice.phase -= std::floor (voice.phase);

            const auto sample = sampleOf (voice) * voice.envelope * voicing.level;
            left[i] += sample;
            right[i] += sample;
        }
    }
}

void ToneGenerator::startNote (int channel, int note, float velocity) noexcept
{
    const auto sounding =
        std::ranges::find_if (voices, [=] (const ToneVoice& voice)
                              { return voice.active && voice.channel == channel && voice.note == note; });

    auto& voice = sounding != voices.end() ? *sounding : spareVoice();
    // `claim` wipes the voice and `tune` reads its key and channel, so the order matters.
    claim (voice, channel, note, velocity);
    tune (voice);
}

void ToneGenerator::tune (ToneVoice& voice) noexcept
{
    const auto& voicing = organ != nullptr ? organVoicing : sineVoicing;
    voice.increment = voicing.fundamentalOfA4Hz * std::exp2 ((pitchOf (voice) - noteA4) / 12.0) / sampleRate;
    // Key 117 has an organ fundamental of 3520 Hz; at 48 kHz the limit is 23040 Hz, so 6 harmonics
    // fit. Low keys are capped at the table's 12.
    voice.harmonics = std::min ((std::size_t) (highestHarmonicShare / voice.increment), organHarmonics.size());
}

float ToneGenerator::sampleOf (const ToneVoice& voice) const noexcept
{
    if (organ == nullptr)
        return (float) std::sin (twoPi * voice.phase) * voice.velocity;

    // Velocity 0.5 still gives 0.875 of the level.
    return organ->at (voice.harmonics, voice.phase) * (1.0f - organTouch + organTouch * voice.velocity);
}

} // namespace corvane
