#pragma once

#include <sys/types.h>

namespace corvane::platform
{
/** Asks the desktop's real-time broker on the system bus to run the thread, one of this process's, with SCHED_RR
    at the priority, or at the highest that the broker allows if that is lower. The broker demands a limit on the
    CPU time a real-time thread may take without blocking; if ours is missing or above the broker's, it is lowered
    to the broker's for the whole process. At that limit the kernel kills the process, so from then on a thread of it
    that runs half as long without blocking is lowered to normal priority instead.

    False when there is no bus or broker, or it refuses. Takes up to a few round trips on the bus: not for a
    thread that must never wait. */
bool askRealtimeKit (pid_t thread, int priority);
} // namespace corvane::platform
