#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{

/** What the arguments of one start ask for. */
struct CommandLine
{
    enum class Mode
    {
        interactive,
        scanPlugin,   ///< --scan-plugin FORMAT FILE OUTPUT
        verifyLayout, ///< --verify-layout [--snapshots FOLDER]
        diagnostics   ///< --diagnostics OUTPUT
    };

    /** `arguments` leaves out the program's name. Links come from web pages, so whatever follows a leading link
        is never taken for a tool's option. */
    static CommandLine parse (const juce::StringArray& arguments);

    Mode mode = Mode::interactive;

    /** The run neither hands over to a running instance nor takes links from later starts. */
    bool runsAlone = false;

    /** The window opens and closes again by itself. */
    bool smokeTest = false;

    /** The first argument that looks like a link, unchecked; empty when there is none. */
    juce::String link;

    juce::String pluginFormat, pluginIdentifier;

    /** The tool's output file, or the snapshot folder; the empty file when none was given. */
    juce::File output;
};

} // namespace corvane
