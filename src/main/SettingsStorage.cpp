#include "main/SettingsStorage.h"

#include "platform/Folders.h"

namespace corvane
{
namespace
{
constexpr auto fileName = "Corvane.settings";
constexpr int saveDelayMs = 3000;
constexpr int onlyExplicitSaves = -1;

/** A harness names the folder after a random token and writes the same token into a marker file, so that a stray
    environment variable can never make a self-test overwrite real settings. */
bool isPreparedTestFolder (const juce::File& folder)
{
    constexpr int tokenLength = 32;
    const juce::String prefix = "corvane-settings-";
    const auto token = folder.getFileName().substring (prefix.length());
    const auto marker = folder.getChildFile (".corvane-settings-test");

    return folder.getFileName().startsWith (prefix) && token.length() == tokenLength
           && token.containsOnly ("0123456789abcdef") && ! folder.isSymbolicLink() && ! marker.isSymbolicLink()
           && marker.getSize() == tokenLength && marker.loadFileAsString() == token
           && ! folder.getChildFile (fileName).isSymbolicLink();
}
} // namespace

SettingsStorage SettingsStorage::forUser()
{
    SettingsStorage storage;
    storage.file = platform::settingsFolder().getChildFile (fileName);
    storage.options.storageFormat = juce::PropertiesFile::storeAsXML;
    storage.options.millisecondsBeforeSaving = saveDelayMs;
    return storage;
}

SettingsStorage SettingsStorage::forSelfTest (const juce::String& phase, const juce::File& workingFolder)
{
    auto storage = forUser();
    storage.settingsTestPhase = phase;
    storage.settingsTestActive = (phase == "write" || phase == "read") && isPreparedTestFolder (workingFolder);
    storage.options.doNotSave = ! storage.settingsTestActive;
    storage.options.millisecondsBeforeSaving = onlyExplicitSaves;

    if (storage.settingsTestActive)
        storage.file = workingFolder.getChildFile (fileName);

    return storage;
}

} // namespace corvane
