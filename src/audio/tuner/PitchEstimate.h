#pragma once

#include "audio/tuner/TunerReading.h"

#include <span>

namespace corvane
{

/** The pitch of at least 1024 samples, taken at 8..192 kHz.

    The period is the first lag at which the frame nearly repeats itself (the YIN method), refined to a fraction of
    a sample, checked against the longer lags for an octave error and settled on the peak of the spectrum.
    Not valid for a frame that is below about -66 dBFS, not finite, not periodic, or outside 50..1500 Hz. */
TunerReading estimatePitch (std::span<const float> frame, double rate);

} // namespace corvane
