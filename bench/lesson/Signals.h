#pragma once

#include "VirtualCard.h"

#include <span>

/** What the microphones play, and what can be told from how it arrives. */
namespace corvane::test
{

/** Pulses come this far apart, so a longer delay cannot be told from a shorter one. */
constexpr Frame pulsePeriod = cardRate / 2;

/** A bump of one millisecond, with its peak at each multiple of `pulsePeriod`. */
float pulses (Frame);

float steadyTone (Frame);

/** Plucked notes, to keep the encoders, the tuner and the meters as busy as in a lesson. */
float melody (Frame);

/** The delay of each pulse that can be found in a recording which starts at a multiple of `pulsePeriod`. */
std::vector<double> pulseDelaysMs (std::span<const float>);

/** The positions at which sound begins after at least a tenth of a second of silence. */
std::vector<int> onsets (std::span<const float>);

/** The share of 10 ms pieces of a recorded `steadyTone` that differ from a pure tone of the usual level by more than
    5 % (-26 dB), whatever its phase. 1 for silence. */
double damagedShare (std::span<const float>);

/** Throws when there are no values. */
double median (std::vector<double>);

} // namespace corvane::test
