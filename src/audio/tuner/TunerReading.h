#pragma once

namespace corvane
{

/** One measurement of pitch. */
struct TunerReading
{
    double frequency = 0.0; ///< Hz
    double clarity = 0.0;   ///< 0..1: how well one period predicts the next
    bool valid = false;
};

/** How far `frequency` lies above `from`. */
double centsBetween (double from, double frequency) noexcept;

/** `latest`, steadied by the reading before it unless the two are different notes. */
TunerReading smoothReading (const TunerReading& previous, TunerReading latest) noexcept;

} // namespace corvane
