/*
 * Measures intervals in cents, 1200 to the octave, and smooths successive readings on that scale.
 */
#include "audio/tuner/TunerReading.h"

#include <cmath>

namespace corvane
{

double centsBetween (double from, double frequency) noexcept
{
    return 1200.0 * std::log2 (frequency / from);
}

TunerReading smoothReading (const TunerReading& previous, TunerReading latest) noexcept
{
    constexpr double sameNoteCents = 80.0, weightOfLatest = 0.65;

    // Weighting the ratio's exponent works in cents: a 40-cent rise moves the reading 26 cents.
    if (previous.valid && latest.valid
        && std::abs (centsBetween (previous.frequency, latest.frequency)) < sameNoteCents)
        latest.frequency = previous.frequency * std::pow (latest.frequency / previous.frequency, weightOfLatest);

    return latest;
}

} // namespace corvane
