#pragma once

#include <span>
#include <vector>

namespace corvane
{

/** The spectrum of one frame under a Blackman-Harris window, worked out only at the frequencies asked for. */
class FrameSpectrum
{
public:
    FrameSpectrum (std::span<const float> frame, double rate);

    /** Per sample, without the frame's constant offset. */
    double meanPower() const noexcept { return power; }

    /** How much of that power a sine of this frequency has: 1 when the frame holds nothing else. */
    double shareAt (double frequency) const;

    /** The peak within 2 % of `frequency`, or `frequency` itself when there is no clear one. */
    double refine (double frequency) const;

private:
    double peakBetween (double low, double high) const;

    double rate, power = 0.0, windowSum = 0.0;
    std::vector<double> windowed;
};

} // namespace corvane
