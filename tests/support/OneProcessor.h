#pragma once

#include <sched.h>

namespace corvane::test
{

/** Keeps the whole process on the processor it runs on until the end of the scope. A thread that wakes another then
    goes on only when the other sleeps again or is preempted, which turns many a rare order of events into the usual
    one. Threads made meanwhile keep the one processor until the end of the scope; programs started meanwhile keep it
    for good, as their processors are not this process's to give back. */
class OneProcessor
{
public:
    OneProcessor();
    ~OneProcessor();

    OneProcessor (const OneProcessor&) = delete;
    OneProcessor& operator= (const OneProcessor&) = delete;

private:
    cpu_set_t processorsBefore;
};

} // namespace corvane::test
