#include "audio/tuner/PitchEstimate.h"

#include "audio/tuner/FrameSpectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>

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

// Where a longer period has to show partials of its own, and the share of the power (-60 dB) that counts as one.
constexpr double highestPartialHz = 3000.0, faintPartial = 1.0e-6;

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
    PeriodSearch (std::span<const float> samples, double frameRate, const FrameSpectrum& frameSpectrum)
        : frame (samples),
          rate (frameRate),
          spectrum (frameSpectrum),
          window ((int) frame.size() / 2),
          maxLag (std::min ({ (int) (rate / lowestHz), window - 6, longestLag }))
    {
        double total = 0.0;

        for (int lag = 1; lag <= maxLag + 1; ++lag)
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

        for (int lag = *dip + 1; lag <= maxLag; ++lag)
        {
            if (at (lag - 1) < at (lag) || at (lag + 1) <= at (lag))
                continue;

            const auto longer = refine (lag);

            if (longer.error < longerLagErrorShare * best.error && best.error - longer.error > longerLagErrorGain
                && addsPartials (longer.lag, best.lag))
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

    /** A bright, high note also fits a multiple of its period best, merely because that lag falls nearer to a whole
        sample and is interpolated better. Only a truly longer period has partials between those of the shorter. */
    bool addsPartials (double longerLag, double shorterLag) const
    {
        const auto fundamental = rate / longerLag;

        for (auto partial = fundamental; partial < highestPartialHz; partial += fundamental)
        {
            const auto isNew = std::abs (std::remainder (partial, rate / shorterLag)) > fundamental / 2.0;

            if (isNew && spectrum.shareAt (partial) > faintPartial)
                return true;
        }

        return false;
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

        return { squaredError / (0.5 * spectrum.meanPower() * (double) frame.size()),
                 squaredSlope > 0.0 ? correlation / squaredSlope : 0.0 };
    }

    std::span<const float> frame;
    double rate;
    const FrameSpectrum& spectrum;
    int window, maxLag;
    std::array<double, longestLag + 2> normalised {};
};
} // namespace

TunerReading estimatePitch (std::span<const float> frame, double rate)
{
    if (! (rate >= minRate && rate <= maxRate) || frame.size() < minFrameLength)
        return {};

    const FrameSpectrum spectrum (frame, rate);

    // A sample that is not finite makes the power so.
    if (! std::isfinite (spectrum.meanPower()) || spectrum.meanPower() < minPower)
        return {};

    const auto period = PeriodSearch (frame, rate, spectrum).find();

    if (! period)
        return {};

    const auto frequency = spectrum.refine (rate / period->lag);

    if (centsBetween (frequency, lowestHz) > rangeToleranceCents
        || centsBetween (highestHz, frequency) > rangeToleranceCents)
        return {};

    return { frequency, std::clamp (1.0 - period->error, 0.0, 1.0), true };
}

} // namespace corvane
