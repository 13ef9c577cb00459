/*
 * Reads the kernel's counters of a process under /proc twice, with a sleep in between, and turns
 * their growth into load and wake-ups. The constructor does all of it and blocks for the whole
 * length. Memory is a single reading at the end.
 */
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

/** The scheduler counts these exactly, whereas "stat" samples at its ticks. */
struct ThreadTotals
{
    // In the order of the fields in "schedstat".
    double runningNs = 0.0, waitingNs = 0.0, runs = 0.0;
};

/** By each thread's folder. */
std::map<Path, ThreadTotals> readThreads (const Path& process)
{
    std::map<Path, ThreadTotals> threads;

    for (const auto& thread : std::filesystem::directory_iterator (process / "task"))
    {
        auto& totals = threads[thread.path()];
        std::ifstream (thread.path() / "schedstat") >> totals.runningNs >> totals.waitingNs >> totals.runs;
    }

    return threads;
}
} // namespace

Usage::Usage (int processId, std::chrono::milliseconds length)
{
    const auto process = Path ("/proc") / std::to_string (processId);
    const auto startNs = steadyNowNs();
    auto before = readThreads (process);
    std::this_thread::sleep_for (length);
    const auto elapsedNs = double (steadyNowNs() - startNs);

    // A thread born meanwhile has no earlier entry, and `before[thread]` then supplies zeros. One
    // that has ended is not counted.
    for (const auto& [thread, totals] : readThreads (process))
    {
        std::string name;
        std::getline (std::ifstream (thread / "comm"), name);

        const auto share = 100.0 * (totals.runningNs - before[thread].runningNs) / elapsedNs;
        // The main thread's id equals the process id. Its own name would be the program's.
        threadLoads[thread.filename() == process.filename() ? "message thread" : name] += share;
        load += share;
        wakeUpsPerSecond += 1.0e9 * (totals.runs - before[thread].runs) / elapsedNs;
    }

    double totalPages = 0.0, residentPages = 0.0;
    std::ifstream (process / "statm") >> totalPages >> residentPages;
    // The counts are in pages: 50000 of 4096 bytes are 204.8 MB.
    residentMegabytes = residentPages * getpagesize() / 1.0e6;
}

} // namespace corvane::test
