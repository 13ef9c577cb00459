#pragma once

namespace corvane
{
/** The format that the main device runs in. */
struct StreamFormat
{
    double sampleRate = 0.0;
    int blockSize = 0;
    int inputLatencySamples = 0, outputLatencySamples = 0;

    double toMs (int samples) const noexcept { return samples * 1000.0 / sampleRate; }
};
} // namespace corvane
