/*
 * Finds the named format, lets it search one file for plug-in types and writes their descriptions
 * under a single XML root. The outcome leaves the process as an exit code.
 */
#include "plugins/PluginScanChild.h"

#include "platform/CrashDumps.h"
#include "plugins/PluginFormats.h"

namespace corvane
{
namespace
{

constexpr int exitTypesWritten = 0;
constexpr int exitNothingWritten = 2;
constexpr int exitUnknownFormat = 3;

int writeTypes (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier, const juce::File& outputFile)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, fileOrIdentifier);

    juce::XmlElement document (scanResultTag);

    // `release` hands each element to the document, which then owns it.
    for (const auto* type : types)
        document.addChildElement (type->createXml().release());

    // The document is written before the list is checked, so a file without types still leaves an
    // empty root element behind.
    return document.writeTo (outputFile) && ! types.isEmpty() ? exitTypesWritten : exitNothingWritten;
}

} // namespace

int runPluginScan (const juce::String& formatName, const juce::String& fileOrIdentifier, const juce::File& outputFile)
{
    // Comes before any plug-in code runs, since a crash is an expected outcome of a scan.
    platform::disableCrashDumps();

    juce::AudioPluginFormatManager formats;
    addVst3Format (formats);

    for (auto* format : formats.getFormats())
        if (format->getName() == formatName)
            return writeTypes (*format, fileOrIdentifier, outputFile);

    return exitUnknownFormat;
}

} // namespace corvane
