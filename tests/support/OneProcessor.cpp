#include "support/OneProcessor.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvane::test
{
namespace
{
/** For each thread there is now; threads made later inherit the mask of the thread that makes them. */
void runAllThreadsOn (const cpu_set_t& processors)
{
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        sched_setaffinity (std::stoi (task.path().filename().string()), sizeof (processors), &processors);
}
} // namespace

OneProcessor::OneProcessor()
{
    const auto processor = sched_getcpu();

    if (processor < 0 || sched_getaffinity (0, sizeof (processorsBefore), &processorsBefore) != 0)
        throw std::runtime_error ("the processors of this process are unknown");

    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (processor, &one);
    runAllThreadsOn (one);
}

OneProcessor::~OneProcessor()
{
    runAllThreadsOn (processorsBefore);
}

} // namespace corvane::test
