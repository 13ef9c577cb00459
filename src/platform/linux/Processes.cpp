#include "platform/Processes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace corvane::platform
{
namespace
{
std::string procPath (ProcessId id, const char* entry)
{
    return "/proc/" + std::to_string (id) + "/" + entry;
}

/** Differs from boot to boot. The time of the boot would not do: it moves whenever the clock is set. */
std::uint64_t bootStamp()
{
    static const std::uint64_t stamp = []
    {
        std::uint32_t randomBits = 0;
        std::ifstream ("/proc/sys/kernel/random/boot_id") >> std::hex >> randomBits;
        return (std::uint64_t) randomBits << 31;
    }();

    return stamp;
}
} // namespace

ProcessId currentProcessId() noexcept
{
    return (ProcessId)::getpid();
}

std::optional<ProcessStatus> processStatus (ProcessId id)
{
    std::string text;
    std::getline (std::ifstream (procPath (id, "stat")), text, '\0');

    // The second field is a name of the process's own choosing, blanks and brackets included.
    const auto nameEnd = text.rfind (')');

    if (nameEnd == std::string::npos)
        return std::nullopt;

    constexpr int fieldsBetweenParentAndStart = 17;

    std::istringstream fields (text.substr (nameEnd + 1));
    char state = 0;
    ProcessId parent = 0;
    std::uint64_t ticksSinceBoot = 0;
    std::string skipped;

    fields >> state >> parent;

    for (int i = 0; i < fieldsBetweenParentAndStart; ++i)
        fields >> skipped;

    const auto exited = state == 'Z' || state == 'X';

    if (! (fields >> ticksSinceBoot) || exited)
        return std::nullopt;

    return ProcessStatus { parent, bootStamp() + ticksSinceBoot + 1 };
}

std::string processImagePath (ProcessId id)
{
    std::error_code ignored;
    auto path = std::filesystem::read_symlink (procPath (id, "exe"), ignored).string();

    // A program that was upgraded while it runs is still the same program.
    if (constexpr std::string_view mark = " (deleted)"; path.ends_with (mark))
        path.resize (path.size() - mark.size());

    return path;
}

} // namespace corvane::platform
