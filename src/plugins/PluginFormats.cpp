/*
 * Registers the VST3 format and reads plug-in descriptions from XML, returning nothing when the
 * text cannot be used.
 */
#include "plugins/PluginFormats.h"

namespace corvane
{

void addVst3Format (juce::AudioPluginFormatManager& formats)
{
    // The manager takes ownership.
    formats.addFormat (new juce::VST3PluginFormat());
}

std::optional<juce::PluginDescription> parsePluginDescription (const juce::String& xmlText)
{
    juce::PluginDescription description;

    if (const auto xml = juce::parseXML (xmlText); xml != nullptr && description.loadFromXml (*xml))
        return description;

    return std::nullopt;
}

} // namespace corvane
