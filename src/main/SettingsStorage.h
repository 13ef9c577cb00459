#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane
{

/** Where the settings file is, and whether and when it is written. */
struct SettingsStorage
{
    /** The user's own file, written a few seconds after each change. */
    static SettingsStorage forUser();

    /** A self-test reads the user's file and never writes it. The exception is the settings round trip: with the
        phase "write" or "read", in a folder that a harness has prepared and marked, it uses a file in that folder. */
    static SettingsStorage forSelfTest (const juce::String& phase, const juce::File& workingFolder);

    juce::File file;
    juce::PropertiesFile::Options options;

    /** What the environment asked of the settings round trip, and whether the folder was accepted for it. */
    juce::String settingsTestPhase;
    bool settingsTestActive = false;
};

} // namespace corvane
