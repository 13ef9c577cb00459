#include "support/SoundServer.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>

namespace corvane::test
{
namespace
{

/** The libraries and modules mapped by each process that this one started, such as the sound server's. */
std::map<int, std::string> codeOfOurChildren()
{
    std::map<int, std::string> found;
    std::error_code ignored;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc", ignored))
    {
        const auto name = entry.path().filename().string();

        if (name.find_first_not_of ("0123456789") != std::string::npos)
            continue;

        std::ifstream statFile (entry.path() / "stat");
        const std::string stat { std::istreambuf_iterator<char> (statFile), {} };
        std::istringstream afterName (stat.substr (stat.rfind (')') + 1));
        std::string state;
        int parent = 0;

        if (afterName >> state >> parent; parent != getpid())
            continue;

        std::ifstream maps (entry.path() / "maps");
        found[std::stoi (name)] = { std::istreambuf_iterator<char> (maps), {} };
    }

    return found;
}

TEST (TestsSoundServer, LeavesTheMachinesCardsCamerasAndBluetoothAlone)
{
    const SoundServer sound { { "speakers" } };

    // Once a recording reaches a sink, the server and whatever manages its streams have set themselves up.
    sound.record ("speakers", 100ms);
    const std::regex deviceCode { R"(libspa-(alsa|v4l2|libcamera|bluez5)|module-(udev-detect|alsa-card|bluez))" };

    for (const auto& [process, code] : codeOfOurChildren())
        EXPECT_FALSE (std::regex_search (code, deviceCode)) << process << " has loaded code for the machine's devices";
}

} // namespace
} // namespace corvane::test
