#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace corvane
{

/** The folder that holds the plug-in catalogue, the scan's bookkeeping and the plug-ins' stored sounds.
    Every file is replaced whole, so that a failed or interrupted write leaves the old one. Any thread. */
class PluginFolder
{
public:
    explicit PluginFolder (const juce::File& location) : folder (location) {}

    bool create() const { return folder.createDirectory().wasOk(); }

    /** Fills the list, by name, from "catalog.xml". A missing or unreadable file leaves it as it is. */
    void readCatalogue (juce::KnownPluginList&) const;
    bool writeCatalogue (juce::KnownPluginList&) const;

    /** "failed.txt": the candidates that every scan skips, as "format|file". The user may edit it. */
    juce::StringArray readFailedList() const;
    bool writeFailedList (const juce::StringArray&) const;

    /** Holds the entry of the candidate being examined, and so outlives a scan that never ended. */
    juce::File scanMarker() const { return folder.getChildFile ("scanning.txt"); }

    /** Each plug-in has a state of its own on each source (0 to 2). */
    juce::File stateFile (int source, const juce::PluginDescription&) const;

    /** Empty when nothing is stored; none when what is stored is empty, too large or unreadable. */
    std::optional<juce::MemoryBlock> readState (int source, const juce::PluginDescription&) const;

    /** Returns an empty text, or the reason for the user. */
    juce::String writeState (int source, const juce::PluginDescription&, const juce::MemoryBlock&) const;

private:
    juce::File catalogueFile() const { return folder.getChildFile ("catalog.xml"); }
    juce::File failedListFile() const { return folder.getChildFile ("failed.txt"); }

    juce::File folder;
};

} // namespace corvane
