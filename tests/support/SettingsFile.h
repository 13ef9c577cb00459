#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace corvane::test
{

using SettingsValues = std::map<juce::String, juce::String>;

/** Puts these values into a settings file, which need not exist. */
inline void addSettings (const juce::File& file, const SettingsValues& values)
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (file, options);

    for (const auto& [key, value] : values)
        settings.setValue (key, value);

    settings.save();
}

/** What the file holds at this moment; empty for a key that it lacks. */
inline juce::String readSetting (const juce::File& file, juce::StringRef key)
{
    return juce::PropertiesFile (file, {}).getValue (key);
}

} // namespace corvane::test
