#pragma once

#include <juce_core/juce_core.h>

/** Where the program and its files live. Asking for a folder does not create it. */
namespace corvane::platform
{

/** The running executable, wherever it was started from. */
juce::File programFile();

/** Where the executable lies, with the other programs and the sounds. */
juce::File programFolder();

/** The user's folder for every program's settings. */
juce::File userConfigFolder();

/** The user's folder for every program's data. */
juce::File userDataFolder();

/** Our own folder for the settings file and the plug-in catalogue. */
juce::File settingsFolder();

/** Our own folder for logs and updates: "Corvane" under LOCALAPPDATA when that is set, else under the user's data. */
juce::File localDataFolder();

/** The system's folder for temporary files, which other users share. */
juce::File temporaryFolder();

/** Creates a folder in the temporary folder, with an unguessable name, that only this user can enter.
    File() on failure. The caller deletes it. */
juce::File createPrivateFolder (const juce::String& prefix);

/** Shows the folder in the user's file manager. False when none could be started. */
bool openFolder (const juce::File& folder);

} // namespace corvane::platform
