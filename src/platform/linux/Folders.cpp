#include "platform/Folders.h"

#include "core/Text.h"
#include "platform/ChildProcess.h"

#include <cstdlib>

namespace corvane::platform
{
namespace
{

/** A relative path counts as unset, as the XDG convention asks. */
juce::File folderFromEnvironment (const char* name, const juce::File& fallback)
{
    const auto* value = std::getenv (name);
    return value != nullptr && value[0] == '/' ? juce::File (utf8 (value)) : fallback;
}

juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

} // namespace

juce::File programFile()
{
    // Read once: the link gains " (deleted)" when an update replaces the file.
    static const auto file = juce::File ("/proc/self/exe").getLinkedTarget();
    return file;
}

juce::File programFolder()
{
    return programFile().getParentDirectory();
}

juce::File userConfigFolder()
{
    return folderFromEnvironment ("XDG_CONFIG_HOME", homeFolder().getChildFile (".config"));
}

juce::File userDataFolder()
{
    return folderFromEnvironment ("XDG_DATA_HOME", homeFolder().getChildFile (".local/share"));
}

juce::File settingsFolder()
{
    return userConfigFolder().getChildFile ("Corvane");
}

juce::File localDataFolder()
{
    return folderFromEnvironment ("LOCALAPPDATA", userDataFolder()).getChildFile ("Corvane");
}

juce::File temporaryFolder()
{
    return folderFromEnvironment ("TMPDIR", juce::File ("/tmp"));
}

juce::File createPrivateFolder (const juce::String& prefix)
{
    auto path = temporaryFolder().getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();
    return mkdtemp (path.data()) != nullptr ? juce::File (utf8 (path)) : juce::File();
}

bool openFolder (const juce::File& folder)
{
    return startDetached ("xdg-open", { folder.getFullPathName().toStdString() });
}

} // namespace corvane::platform
