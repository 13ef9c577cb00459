#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{

/** The first argument of a scan child; the three arguments of `runPluginScan` follow it. */
inline constexpr const char* scanPluginOption = "--scan-plugin";

/** The root element of a scan child's result; it has one PLUGIN child per type. */
inline constexpr const char* scanResultTag = "PLUGINS";

/** Describes the plug-in types of one file in an XML document. This runs the file's code, which may crash or
    hang, so it is the whole work of a process of its own. Call it on that process's message thread.

    Returns the exit code: 0 when at least one type was written, 2 when none was found or the document could not
    be written, 3 (with nothing written) when no format has that name. */
int runPluginScan (const juce::String& formatName, const juce::String& fileOrIdentifier, const juce::File& outputFile);

} // namespace corvane
