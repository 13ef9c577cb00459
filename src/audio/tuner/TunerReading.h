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

} // namespace corvane
