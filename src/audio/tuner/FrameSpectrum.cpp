/*
 * Measures how much of a frame's power lies at a given frequency, and uses that to sharpen a rough
 * pitch estimate. The constructor windows the frame once; `refine` then searches around the
 * estimate, evaluating `shareAt` at each trial frequency.
 */
#include "audio/tuner/FrameSpectrum.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <utility>

namespace corvane
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// A result at the edge of the search is the flank of some other peak.
constexpr double searchWidth = 0.02, acceptedWidth = 0.019;

// Below this share there is only leakage and noise, as at a missing fundamental.
constexpr double clearPeak = 1.0e-4;

double blackmanHarris (double angle)
{
    return 0.35875 - 0.48829 * std::cos (angle) + 0.14128 * std::cos (2.0 * angle) - 0.01168 * std::cos (3.0 * angle);
}
} // namespace

FrameSpectrum::FrameSpectrum (std::span<const float> frame, double frameRate)
    : rate (frameRate), windowed (frame.size())
{
    const auto length = (double) frame.size();
    // Without this, a constant offset would leak into low frequencies and count as power.
    const auto mean = std::accumulate (frame.begin(), frame.end(), 0.0) / length;

    for (std::size_t i = 0; i < frame.size(); ++i)
    {
        const auto sample = frame[i] - mean;
        const auto weight = blackmanHarris (twoPi * (double) i / (length - 1.0));
        windowed[i] = sample * weight;
        windowSum += weight;
        power += sample * sample / length;
    }
}

double FrameSpectrum::shareAt (double frequency) const
{
    // One rotation per sample, applied by multiplication, spares a sine and cosine for each.
    const auto turn = std::polar (1.0, -twoPi * frequency / rate);
    std::complex<double> sum, phasor = 1.0;

    for (const auto sample : windowed)
    {
        sum += sample * phasor;
        phasor *= turn;
    }

    // A steady sine of amplitude A gives about A / 2 in the sum and A * A / 2 in `power`, so its
    // share is close to 1.
    return 2.0 * std::norm (sum / windowSum) / power;
}

// For 440 Hz the search spans 431.2 to 448.8 Hz, and a peak counts only within 8.36 Hz. Otherwise
// the estimate comes back unchanged, as it does for a frame of zeros, whose share is NaN.
double FrameSpectrum::refine (double frequency) const
{
    const auto peak = peakBetween (frequency * (1.0 - searchWidth), frequency * (1.0 + searchWidth));
    return std::abs (peak / frequency - 1.0) < acceptedWidth && shareAt (peak) > clearPeak ? peak : frequency;
}

/** By golden-section search. */
double FrameSpectrum::peakBetween (double low, double high) const
{
    // Each step keeps 0.618 of the span, so 18 steps narrow 17.6 Hz to about 0.003 Hz.
    constexpr int steps = 18;
    constexpr auto ratio = std::numbers::phi - 1.0;

    auto left = std::lerp (high, low, ratio), right = std::lerp (low, high, ratio);
    auto leftShare = shareAt (left), rightShare = shareAt (right);

    for (int step = 0; step < steps; ++step)
    {
        if (leftShare > rightShare)
        {
            // The peak lies below `right`. On a span of 0 to 1 the points are 0.382 and 0.618; the
            // new span ends at 0.618, where 0.382 is already the right-hand point, so only one
            // share is computed anew.
            high = std::exchange (right, left);
            left = std::lerp (high, low, ratio);
            rightShare = std::exchange (leftShare, shareAt (left));
        }
        else
        {
            low = std::exchange (left, right);
            right = std::lerp (low, high, ratio);
            leftShare = std::exchange (rightShare, shareAt (right));
        }
    }

    return std::midpoint (low, high);
}

} // namespace corvane
