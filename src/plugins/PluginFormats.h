#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace corvane
{

/** Adds the one plug-in format that Corvane hosts. */
void addVst3Format (juce::AudioPluginFormatManager&);

/** Reads the text of a PLUGIN element, as `juce::PluginDescription::createXml` makes it. */
std::optional<juce::PluginDescription> parsePluginDescription (const juce::String& xmlText);

} // namespace corvane
