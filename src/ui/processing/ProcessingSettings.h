#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
class AudioEngine;

/** Reads both noise gates and the five automatic gains from the settings into the engine, repairing values that are
    out of range. The gains themselves are loaded by the mixer, which shows them too. */
void loadProcessingSettings (AudioEngine&, const juce::PropertySet& settings);
} // namespace corvane
