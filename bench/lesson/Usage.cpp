#include "Usage.h"

#include "core/SteadyClock.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace corvane::test
{
namespace
{
using Path = std::filesystem::path;

/** By each thread's folder. The scheduler counts these exactly, whereas "stat" samples at its ticks. */
std::map<Path, double> readRunTimesNs (const Path& process)
{
    std::map<Path, double> times;

    for (const auto& thread : std::filesystem::directory_iterator (process / "task"))
        std::ifstream (thread.path() / "schedstat") >> times[thread.path()];

    return times;
}
} // namespace

Usage::Usage (int processId, std::chrono::milliseconds length)
{
    const auto process = Path ("/proc") / std::to_string (processId);
    const auto startNs = steadyNowNs();
    auto before = readRunTimesNs (process);
    std::this_thread::sleep_for (length);

    for (const auto& [thread, runTimeNs] : readRunTimesNs (process))
    {
        std::string name;
        std::getline (std::ifstream (thread / "comm"), name);

        const auto share = 100.0 * (runTimeNs - before[thread]) / double (steadyNowNs() - startNs);
        threadLoads[thread.filename() == process.filename() ? "message thread" : name] += share;
        load += share;
    }

    double totalPages = 0.0, residentPages = 0.0;
    std::ifstream (process / "statm") >> totalPages >> residentPages;
    residentMegabytes = residentPages * getpagesize() / 1.0e6;
}

} // namespace corvane::test
