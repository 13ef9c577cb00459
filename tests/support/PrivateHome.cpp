/*
 * Gives a test a home folder of its own through environment variables, either as a map for a child
 * process or set in this process, and separately opens file permissions for other users.
 */
#include "support/PrivateHome.h"

#include <sys/stat.h>

namespace corvane::test
{

PrivateHome::PrivateHome()
{
    // Programs expect the runtime folder to be closed to other users.
    for (const auto* name : { "run", "tmp" })
        mkdir (path (name).c_str(), 0700);
}

std::map<std::string, std::string> PrivateHome::environment() const
{
    return { { "HOME", path() },
             { "XDG_CONFIG_HOME", path (".config") },
             { "XDG_DATA_HOME", path (".local/share") },
             { "XDG_CACHE_HOME", path (".cache") },
             { "XDG_RUNTIME_DIR", path ("run") },
             { "TMPDIR", path ("tmp") } };
}

void PrivateHome::enter() const
{
    // The variables added below cut this process off from the user's sound, message bus and
    // display servers. They are not in the map that environment() returns.
    auto variables = environment();
    variables.insert ({ { "PULSE_SERVER", "unix:" + path ("none") },
                        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path ("none") },
                        { "DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path ("none") },
                        // JUCE runs gsettings, whose usual backend would bring a deleted home folder back.
                        { "GSETTINGS_BACKEND", "memory" },
                        { "JACK_DEFAULT_SERVER", folder().getFileName().toStdString() },
                        { "JACK_NO_START_SERVER", "1" },
                        // Not just unset: JUCE would then try the user's ":0.0".
                        { "DISPLAY", "none" } });

    for (const auto& [name, value] : variables)
        setenv (name.c_str(), value.c_str(), 1);

    // These would otherwise carry the user's own desktop, plug-in paths, certificates or proxies
    // into the tests.
    for (const auto* name :
         { "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "LOCALAPPDATA", "VST3_PATH", "SSL_CERT_FILE", "http_proxy",
           "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" })
        unsetenv (name);
}

// Lets other users reach the target through the folders of the home directory. A target outside it
// only has its own permissions widened, and a folder as target is itself left alone.
void openWayTo (const juce::File& target)
{
    const auto ownHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto permit = [] (const juce::File& file, mode_t permissions)
    {
        // Permissions are only ever added: 0700 with 0711 becomes 0711, which lets others pass
        // through a folder without listing it. The mask drops the file type bits.
        if (struct stat status {}; stat (file.getFullPathName().toRawUTF8(), &status) == 0)
            chmod (file.getFullPathName().toRawUTF8(), (status.st_mode & 07777) | permissions);
    };

    for (auto folder = target.getParentDirectory(); folder == ownHome || folder.isAChildOf (ownHome);
         folder = folder.getParentDirectory())
        permit (folder, 0711);

    if (! target.isDirectory())
        permit (target, 0666);
}

} // namespace corvane::test
