/*
 * Turns the arguments of one start into a `CommandLine` without acting on them. The first link
 * anywhere is kept, but a link in first place ends the parsing before any tool option is looked
 * at. Otherwise the first tool that matches sets the mode, and relative output paths are taken
 * from the working directory.
 */
#include "app/CommandLine.h"

#include "plugins/PluginScanChild.h"

namespace corvane
{
namespace
{
constexpr auto verifyLayoutOption = "--verify-layout";
constexpr auto snapshotsOption = "--snapshots";
constexpr auto diagnosticsOption = "--diagnostics";
constexpr auto smokeTestOption = "--smoke-test";

bool hasOwnScheme (const juce::String& argument)
{
    return argument.unquoted().startsWithIgnoreCase ("corvane:");
}

bool isLink (const juce::String& argument)
{
    const auto text = argument.unquoted();
    return hasOwnScheme (argument) || text.startsWith ("https://") || text.startsWith ("http://");
}

juce::File resolve (const juce::String& path)
{
    // Without this test an empty path would name the working directory itself. An absolute path
    // stays as it is.
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::File pathAfter (const juce::StringArray& arguments, const char* option)
{
    const auto index = arguments.indexOf (option);
    // For an option that comes last, the index lies past the end, where a `StringArray` yields an
    // empty string and so the empty file.
    return index < 0 ? juce::File() : resolve (arguments[index + 1]);
}
} // namespace

CommandLine CommandLine::parse (const juce::StringArray& arguments)
{
    CommandLine result;

    if (const auto link = std::find_if (arguments.begin(), arguments.end(), isLink); link != arguments.end())
        result.link = link->unquoted();

    // `corvane:x --smoke-test` opens a normal window, while the option still counts after an https
    // link.
    result.smokeTest = arguments.contains (smokeTestOption) && ! hasOwnScheme (arguments[0]);

    if (isLink (arguments[0]))
        return result;

    // Exactly the option and its three values.
    if (arguments.size() == 4 && arguments[0] == scanPluginOption)
    {
        result.mode = Mode::scanPlugin;
        result.pluginFormat = arguments[1];
        result.pluginIdentifier = arguments[2];
        result.output = resolve (arguments[3]);
    }
    else if (arguments.contains (verifyLayoutOption))
    {
        result.mode = Mode::verifyLayout;
        result.output = pathAfter (arguments, snapshotsOption);
    }
    else if (arguments.contains (diagnosticsOption))
    {
        result.mode = Mode::diagnostics;
        result.output = pathAfter (arguments, diagnosticsOption);
    }

    // A scan with the wrong number of arguments stays interactive but still runs alone.
    result.runsAlone = result.mode != Mode::interactive || arguments.contains (scanPluginOption);
    return result;
}

} // namespace corvane
