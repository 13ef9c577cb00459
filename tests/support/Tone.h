#pragma once

#include <span>
#include <vector>

namespace corvane::test
{

struct StereoSamples
{
    std::vector<float> left, right;
};

std::vector<float> sine (double hertz, double amplitude, size_t frames, double sampleRate = 48000.0);

/** The amplitude of the component at this frequency, whatever else sounds. */
double toneAmplitude (std::span<const float>, double hertz, double sampleRate = 48000.0);

/** The median of toneAmplitude over 50 ms pieces: the level of a tone that a busy machine interrupted here and there. */
double steadyToneAmplitude (std::span<const float>, double hertz, double sampleRate = 48000.0);

/** The frequency of a pure tone, from its zero crossings; 0 for silence. */
double toneFrequency (std::span<const float>, double sampleRate = 48000.0);

float peak (std::span<const float>);

} // namespace corvane::test
