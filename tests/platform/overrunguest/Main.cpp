// Real-time threads whose work outgrows their time: two threads ask for real-time scheduling as our audio threads do,
// then one after the other computes for a whole second without once waiting, as an overloaded audio block would.
// Each prints how it was scheduled before and after ("round robin", "normal"); the program ends with 0 if it lived
// to tell.

#include "platform/Threads.h"

#include <ctime>
#include <future>
#include <iostream>
#include <thread>

#include <sched.h>

namespace
{
const char* scheduling()
{
    return (sched_getscheduler (0) & ~SCHED_RESET_ON_FORK) == SCHED_RR ? "round robin" : "normal";
}

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec / 1e9;
}

void overrun (const char* name)
{
    std::cout << name << " before: " << scheduling() << std::endl;

    for (const auto start = threadSeconds(); threadSeconds() - start < 1.0;)
    {
    }

    std::cout << name << " after: " << scheduling() << std::endl;
}
} // namespace

int main()
{
    std::promise<void> raised, firstDone;

    std::thread second (
        [&]
        {
            corvane::platform::requestRealtimePriority();
            raised.set_value();
            firstDone.get_future().wait();
            overrun ("second");
        });

    raised.get_future().wait();
    corvane::platform::requestRealtimePriority();
    overrun ("first");
    firstDone.set_value();
    second.join();
    return 0;
}
