#pragma once

#include "audio/tuner/TunerReading.h"

#include <array>
#include <cstddef>

namespace corvane
{

/** Follows the pitch of a stream of samples, with a new estimate for every 50 ms of it.

    The stream is low-passed and decimated to 24 kHz or less. One thread at a time, and not the audio thread. */
class PitchDetector
{
public:
    /** Forgets everything. With a rate outside 8..192 kHz the detector ignores its input. */
    void reset (double rate) noexcept;

    /** True when this sample completed an analysis. NaN and infinity count as silence. */
    bool process (float sample);

    /** Of the latest analysis. */
    const TunerReading& result() const noexcept { return latest; }

private:
    static constexpr std::size_t frameLength = 2048, longFrameLength = 4096, historyLength = 4;

    void analyse();
    bool holdsLowNote() const noexcept;

    int decimation = 1;
    double decimatedRate = 0.0; ///< 0 while inactive
    double coefficient = 0.0;
    std::array<double, 4> lowPass {};
    double sum = 0.0;
    int summed = 0;

    std::array<float, longFrameLength> ring {};
    std::size_t written = 0;
    int sinceAnalysis = 0;

    TunerReading latest;
    std::array<double, historyLength> history {};
    std::size_t validInARow = 0;
};

} // namespace corvane
