#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{

/** Adds the one plug-in format that Corvane hosts. */
void addVst3Format (juce::AudioPluginFormatManager&);

} // namespace corvane
