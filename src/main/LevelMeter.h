#pragma once

#include "main/MeterState.h"

#include <juce_graphics/juce_graphics.h>

namespace corvane
{

/** A horizontal meter from -60 to 0 dB. The peak and clip marks reach one pixel above and below the bounds. */
void paintLevelMeter (juce::Graphics&, juce::Rectangle<int> bounds, const MeterState&);

} // namespace corvane
