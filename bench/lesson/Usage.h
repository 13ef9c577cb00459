#pragma once

#include <chrono>
#include <map>
#include <string>

namespace corvane::test
{

/** What a process took from the machine while it was watched. */
struct Usage
{
    /** Watches the process for that long. */
    Usage (int processId, std::chrono::milliseconds length);

    /** In per cent of one core, the kernel's work for it included. Threads of one name count together. */
    std::map<std::string, double> threadLoads;
    double load = 0.0;
    double wakeUpsPerSecond = 0.0;
    double residentMegabytes = 0.0;
};

} // namespace corvane::test
