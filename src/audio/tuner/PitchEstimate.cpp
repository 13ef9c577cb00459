#include "audio/tuner/PitchEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace corvane
{
namespace
{
constexpr double lowestHz = 50.0, highestHz = 1500.0, rangeToleranceCents = 1.0;
constexpr double minRate = 8000.0, maxRate = 192000.0;
constexpr std::size_t minFrameLength = 1024;
constexpr double minPower = 2.5e-7;
constexpr int longestLag = 511;
constexpr double dipThreshold = 0.15;

// Every multiple of the period is a dip too, so a longer lag has to predict the frame far better to win.
constexpr double longerLagErrorShare = 0.2, longerLagErrorGain = 1.0e-5;

constexpr double twoPi = 2.0 * std::numbers::pi;

struct Moments
{
    double mean = 0.0;
    double energy = 0.0; ///< the sum of the squared deviations
};

Moments momentsOf (std::span<const float> frame)
{
    Moments moments { std::accumulate (frame.begin(), frame.end(), 0.0) / (double) frame.size() };

    for (const auto sample : frame)
        moments.energy += (sample - moments.mean) * (sample - moments.mean);

    return moments;
}

/** Eight-point Lagrange interpolation at one fraction of a sample, and its slope there. */
struct Interpolator
{
    static constexpr int taps = 8, tapsBefore = 3;

    explicit Interpolator (double fraction)
    {
        for (int tap = 0; tap < taps; ++tap)
        {
            double product = 1.0, derivative = 0.0;

            for (int other = 0; other < taps; ++other)
            {
                if (other == tap)
                    continue;

                const auto factor = (fraction + tapsBefore - other) / (tap - other);
                derivative = derivative * factor + product / (tap - other);
                product *= factor;
            }

            value[(std::size_t) tap] = product;
            slope[(std::size_t) tap] = derivative;
        }
    }

    std::array<double, taps> value {}, slope {};
};

struct Period
{
    double lag = 0.0;
    double error = 0.0; ///< of predicting the frame from itself one lag later; 0 is perfect
};

/** Compares the first half of a frame with the frame shifted by each lag. */
class PeriodSearch
{
public:
    PeriodSearch (std::span<const float> samples, double frameEnergy, double rate)
        : frame (samples),
          energy (frameEnergy),
          window ((int) frame.size() / 2),
          maxLag (std::min ({ (int) (rate / lowestHz), window - 6, longestLag }))
    {
        double total = 0.0;

        for (int lag = 1; lag <= maxLag; ++lag)
        {
            const auto difference = differenceAt (lag);
            total += difference;
            normalised[(std::size_t) lag] = total > 0.0 ? lag * difference / total : 1.0;
        }
    }

    std::optional<Period> find() const
    {
        const auto dip = firstDip();

        if (! dip)
            return std::nullopt;

        // With a weak fundamental the first dip is the period of an overtone.
        auto best = refine (*dip);

        for (int lag = *dip + 1; lag < maxLag; ++lag)
        {
            if (at (lag - 1) < at (lag) || at (lag + 1) <= at (lag))
                continue;

            const auto longer = refine (lag);

            if (longer.error < longerLagErrorShare * best.error && best.error - longer.error > longerLagErrorGain)
                best = longer;
        }

        return best;
    }

private:
    struct Fit
    {
        double error, step; ///< `step` is the Gauss-Newton correction of the lag
    };

    double at (int lag) const { return normalised[(std::size_t) lag]; }

    double differenceAt (int lag) const
    {
        const auto squared = [] (double a, double b) { return (a - b) * (a - b); };
        return std::transform_reduce (frame.begin(), frame.begin() + window, frame.begin() + lag, 0.0, std::plus {},
                                      squared);
    }

    std::optional<int> firstDip() const
    {
        for (int lag = 2; lag <= maxLag - 2; ++lag)
        {
            if (at (lag) >= dipThreshold)
                continue;

            while (lag + 1 < maxLag && at (lag + 1) < at (lag))
                ++lag;

            return lag;
        }

        return std::nullopt;
    }

    /** Each quarter of the window gets a lag of its own, so that vibrato does not count as error. */
    Period refine (int wholeLag) const
    {
        constexpr int parts = 4, steps = 2;

        const auto before = at (wholeLag - 1), after = at (wholeLag + 1);
        const auto curvature = before - 2.0 * at (wholeLag) + after;
        const auto vertex = curvature > 0.0 ? std::clamp ((before - after) / (2.0 * curvature), -0.5, 0.5) : 0.0;

        Period period;

        for (int part = 0; part < parts; ++part)
        {
            const auto begin = part * window / parts, end = (part + 1) * window / parts;
            auto lag = wholeLag + vertex;

            for (int step = 0; step < steps; ++step)
                lag += std::clamp (fit (lag, begin, end).step, -0.5, 0.5);

            period.lag += lag / parts;
            period.error += fit (lag, begin, end).error;
        }

        return period;
    }

    Fit fit (double lag, int begin, int end) const
    {
        const Interpolator interpolator (lag - std::floor (lag));
        const auto firstTap = (int) lag - Interpolator::tapsBefore;
        double squaredError = 0.0, correlation = 0.0, squaredSlope = 0.0;

        for (int i = std::max (begin, -firstTap); i < end; ++i)
        {
            const auto taps = frame.begin() + (i + firstTap);
            const auto predicted = std::inner_product (interpolator.value.begin(), interpolator.value.end(), taps, 0.0);
            const auto slope = std::inner_product (interpolator.slope.begin(), interpolator.slope.end(), taps, 0.0);
            const auto miss = frame[(std::size_t) i] - predicted;

            squaredError += miss * miss;
            correlation += slope * miss;
            squaredSlope += slope * slope;
        }

        return { squaredError / (0.5 * energy), squaredSlope > 0.0 ? correlation / squaredSlope : 0.0 };
    }

    std::span<const float> frame;
    double energy;
    int window, maxLag;
    std::array<double, longestLag + 1> normalised {};
};

/** The power of a Blackman-Harris-windowed frame at any one frequency. */
class Spectrum
{
public:
    Spectrum (std::span<const float> frame, double frameRate) : rate (frameRate), windowed (frame.size())
    {
        const auto moments = momentsOf (frame);
        double windowSum = 0.0;

        for (std::size_t i = 0; i < frame.size(); ++i)
        {
            const auto angle = twoPi * (double) i / (double) (frame.size() - 1);
            const auto weight = 0.35875 - 0.48829 * std::cos (angle) + 0.14128 * std::cos (2.0 * angle)
                                - 0.01168 * std::cos (3.0 * angle);
            windowed[i] = (frame[i] - moments.mean) * weight;
            windowSum += weight;
        }

        wholePower = moments.energy / (double) frame.size() * windowSum * windowSum;
    }

    double powerAt (double frequency) const
    {
        const auto turn = std::polar (1.0, -twoPi * frequency / rate);
        std::complex<double> sum, phasor = 1.0;

        for (const auto sample : windowed)
        {
            sum += sample * phasor;
            phasor *= turn;
        }

        return std::norm (sum);
    }

    /** By golden-section search. */
    double peakBetween (double low, double high) const
    {
        constexpr int steps = 18;
        constexpr auto ratio = std::numbers::phi - 1.0;

        auto left = std::lerp (high, low, ratio), right = std::lerp (low, high, ratio);
        auto leftPower = powerAt (left), rightPower = powerAt (right);

        for (int step = 0; step < steps; ++step)
        {
            if (leftPower > rightPower)
            {
                high = std::exchange (right, left);
                left = std::lerp (high, low, ratio);
                rightPower = std::exchange (leftPower, powerAt (left));
            }
            else
            {
                low = std::exchange (left, right);
                right = std::lerp (low, high, ratio);
                leftPower = std::exchange (rightPower, powerAt (right));
            }
        }

        return std::midpoint (low, high);
    }

    /** False where there is only leakage and noise, as at a missing fundamental. */
    bool hasToneAt (double frequency) const { return powerAt (frequency) > wholePower * 5.0e-5; }

private:
    double rate, wholePower = 0.0;
    std::vector<double> windowed;
};
} // namespace

TunerReading estimatePitch (std::span<const float> frame, double rate)
{
    if (! (rate >= minRate && rate <= maxRate) || frame.size() < minFrameLength)
        return {};

    // A sample that is not finite makes the energy so.
    const auto energy = momentsOf (frame).energy;

    if (! std::isfinite (energy) || energy / (double) frame.size() < minPower)
        return {};

    const auto period = PeriodSearch (frame, energy, rate).find();

    if (! period)
        return {};

    const auto frequency = refineOnSpectrum (frame, rate, rate / period->lag);

    if (centsBetween (frequency, lowestHz) > rangeToleranceCents
        || centsBetween (highestHz, frequency) > rangeToleranceCents)
        return {};

    return { frequency, std::clamp (1.0 - period->error, 0.0, 1.0), true };
}

double refineOnSpectrum (std::span<const float> frame, double rate, double frequency)
{
    // A result at the edge of the search is the flank of some other peak.
    constexpr double searchWidth = 0.02, acceptedWidth = 0.019;

    const Spectrum spectrum (frame, rate);
    const auto peak = spectrum.peakBetween (frequency * (1.0 - searchWidth), frequency * (1.0 + searchWidth));
    return std::abs (peak / frequency - 1.0) < acceptedWidth && spectrum.hasToneAt (peak) ? peak : frequency;
}

} // namespace corvane
