/*
 * Makes sine tones and measures recorded ones: level at a given frequency, frequency, and peak.
 * The level comes from correlating the samples with a complex tone under a Hann window; the steady
 * variant does so piece by piece and takes the median. Empty input measures as 0 throughout.
 */
#include "support/Tone.h"

#include <algorithm>
#include <complex>
#include <numbers>

namespace corvane::test
{

constexpr auto turn = 2.0 * std::numbers::pi;

std::vector<float> sine (double hertz, double amplitude, size_t frames, double sampleRate)
{
    std::vector<float> samples (frames);

    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float> (amplitude * std::sin (turn * hertz * static_cast<double> (i) / sampleRate));

    return samples;
}

double toneAmplitude (std::span<const float> samples, double hertz, double sampleRate)
{
    const auto count = static_cast<double> (samples.size());
    std::complex<double> sum;

    for (auto i = 0.0; const auto sample : samples)
    {
        const auto hann = 0.5 - 0.5 * std::cos (turn * i / count);
        // The increment belongs here, after the window has used the same index.
        sum += hann * sample * std::polar (1.0, -turn * hertz * i++ / sampleRate);
    }

    // The window halves the level, and half of a real tone lies at the negative frequency.
    return samples.empty() ? 0.0 : 4.0 * std::abs (sum) / count;
}

double steadyToneAmplitude (std::span<const float> samples, double hertz, double sampleRate)
{
    // At 48 kHz a piece has 2400 frames; a shorter remainder at the end is left out.
    const auto piece = static_cast<size_t> (sampleRate / 20);
    std::vector<double> amplitudes;

    for (; samples.size() >= piece; samples = samples.subspan (piece))
        amplitudes.push_back (toneAmplitude (samples.first (piece), hertz, sampleRate));

    std::ranges::sort (amplitudes);
    return amplitudes.empty() ? 0.0 : amplitudes[amplitudes.size() / 2];
}

double toneFrequency (std::span<const float> samples, double sampleRate)
{
    std::vector<double> crossings;

    // Only rising crossings count, placed between samples by linear interpolation: -0.25 at 9 and
    // 0.75 at 10 cross at 10 - 0.75 / 1.0 = 9.25.
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            crossings.push_back (static_cast<double> (i) - samples[i] / (samples[i] - samples[i - 1]));

    if (crossings.size() < 2)
        return 0.0;

    // N crossings span N - 1 periods: two that lie 100 frames apart at 48 kHz give 480 Hz.
    return sampleRate * static_cast<double> (crossings.size() - 1) / (crossings.back() - crossings.front());
}

float peak (std::span<const float> samples)
{
    auto highest = 0.0f;

    for (const auto sample : samples)
        highest = std::max (highest, std::abs (sample));

    return highest;
}

} // namespace corvane::test
