#include "platform/LinkScheme.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <algorithm>
#include <sstream>

namespace corvane::platform
{
namespace
{
const std::string entryName = "corvane.desktop";
const std::string mimeType = "x-scheme-handler/corvane";

/** The path as the first word of a desktop entry's Exec line, which is unescaped twice: as a text, then as a command.
    Quoted only when it must be, since xdg-open's own fallback does not understand quotes. */
juce::String execWord (const juce::String& path)
{
    auto word = path.replace ("%", "%%");

    if (! word.containsAnyOf (" \"'\\><~|&;$*?#()`"))
        return word;

    for (const auto* special : { "\\", "\"", "`", "$" })
        word = word.replace (special, juce::String ("\\") + special);

    return "\"" + word.replace ("\\", "\\\\") + "\"";
}

std::string desktopEntry (const juce::File& executable)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Corvane\n"
           "Comment=Corvane meeting\n"
           "Exec="
           + execWord (executable.getFullPathName()).toStdString()
           + " %u\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "MimeType="
           + mimeType + ";\n";
}

/** The user's list of associations with ours first among the defaults, and every other line as it was. */
std::string withOurDefault (const std::string& associations)
{
    const std::string defaultsGroup = "[Default Applications]", ourLine = mimeType + "=" + entryName;

    std::vector<std::string> lines;
    std::istringstream input (associations);

    for (std::string line; std::getline (input, line);)
        lines.push_back (line);

    const auto isDefaultsGroup = [&] (const std::string& line) { return line.starts_with (defaultsGroup); };

    if (std::ranges::none_of (lines, isDefaultsGroup))
        lines.push_back (defaultsGroup);

    const auto first = std::ranges::find_if (lines, isDefaultsGroup) + 1;
    const auto last = std::find_if (first, lines.end(), [] (const auto& line) { return line.starts_with ('['); });
    const auto known = std::find_if (first, last, [] (const auto& line) { return line.starts_with (mimeType + "="); });

    if (known != last)
        *known = ourLine;
    else
        lines.insert (first, ourLine);

    std::string result;

    for (const auto& line : lines)
        result += line + "\n";

    return result;
}

/** Leaves a file alone that is right already or cannot be read, and writes through a link to it: these files are
    the user's, and often kept in a repository of their own. */
bool update (const juce::File& file, const std::function<std::string (const std::string&)>& change)
{
    const auto target = file.getLinkedTarget();
    juce::MemoryBlock bytes;

    if (target.exists() && ! target.loadFileAsData (bytes))
        return false;

    const std::string before (bytes.begin(), bytes.end());
    const auto after = change (before);
    return after == before || replaceFile (target, after);
}
} // namespace

bool registerLinkScheme (const juce::File& executable)
{
    // A line break would start a new key of the entry.
    if (executable.getFullPathName().containsAnyOf ("\r\n\t"))
        return false;

    return update (userDataFolder().getChildFile ("applications/" + entryName),
                   [&] (const std::string&) { return desktopEntry (executable); })
           && update (userConfigFolder().getChildFile ("mimeapps.list"), withOurDefault);
}

} // namespace corvane::platform
