#include "platform/linux/RealtimeKit.h"

#include "platform/linux/BusCalls.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace corvane::platform
{
namespace
{

// Threads ask as they start, and wait for the answer: a bus that hangs must not hold them up for long.
constexpr std::chrono::microseconds callTimeout = std::chrono::milliseconds (500);

constexpr BusService realtimeKit { "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                   "org.freedesktop.RealtimeKit1" };

template <typename Value>
bool readProperty (const Bus& bus, const char* name, char type, Value& value)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const auto result = sd_bus_get_property_trivial (bus.get(), realtimeKit.name, realtimeKit.path,
                                                     realtimeKit.interface, name, &error, type, &value);
    sd_bus_error_free (&error);
    return result >= 0;
}

std::atomic<rlim_t> softLimit { RLIM_INFINITY };

/** A thread that has run its soft limit without once waiting is lowered to normal priority, where the limit no
    longer counts, before it reaches the hard one. The kernel moves the soft limit on by a second with each signal,
    which would leave the next such thread to the hard one, so it is put back. */
void lowerOverrunningThread (int)
{
    const auto savedError = errno;
    // Only a privileged thread may drop the reset on fork that it was raised with.
    const sched_param normal { .sched_priority = 0 };
    sched_setscheduler (0, SCHED_OTHER | SCHED_RESET_ON_FORK, &normal);

    if (rlimit limit {}; getrlimit (RLIMIT_RTTIME, &limit) == 0)
    {
        limit.rlim_cur = softLimit.load();
        setrlimit (RLIMIT_RTTIME, &limit);
    }

    errno = savedError;
}

/** Unless something else of the process already takes SIGXCPU, which nothing but a limit on CPU time sends. */
bool handleOverruns()
{
    static const bool handled = []
    {
        struct sigaction current = {};

        if (sigaction (SIGXCPU, nullptr, &current) != 0)
            return false;

        if (current.sa_handler != SIG_DFL)
            return current.sa_handler == lowerOverrunningThread;

        struct sigaction action = {};
        action.sa_handler = lowerOverrunningThread;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return sigaction (SIGXCPU, &action, nullptr) == 0;
    }();

    return handled;
}

bool limitRealtimeRunning (std::int64_t maxMicroseconds)
{
    rlimit limit {};

    if (maxMicroseconds <= 0 || getrlimit (RLIMIT_RTTIME, &limit) != 0)
        return false;

    // At the hard limit the kernel kills the whole process, so a thread is lowered halfway there; where the signal
    // is another's, the hard limit is all that we can make sure of.
    const auto hard = std::min (limit.rlim_max, (rlim_t) maxMicroseconds);
    const auto soft = std::min (limit.rlim_cur, handleOverruns() ? hard / 2 : hard);
    softLimit = soft;

    if (limit.rlim_max == hard && limit.rlim_cur == soft)
        return true;

    limit = { .rlim_cur = soft, .rlim_max = hard };
    return setrlimit (RLIMIT_RTTIME, &limit) == 0;
}

} // namespace

bool askRealtimeKit (pid_t thread, int priority)
{
    const auto bus = connectToBus (sd_bus_open_system, callTimeout);
    std::int32_t highestAllowed = 0;
    std::int64_t runningLimitUs = 0;

    if (bus == nullptr || ! readProperty (bus, "MaxRealtimePriority", 'i', highestAllowed)
        || ! readProperty (bus, "RTTimeUSecMax", 'x', runningLimitUs) || highestAllowed < 1
        || ! limitRealtimeRunning (runningLimitUs))
        return false;

    const auto granted = (std::uint32_t) std::min (priority, (int) highestAllowed);
    return callOnBus (bus, realtimeKit, "MakeThreadRealtime", "tu", (std::uint64_t) thread, granted) != nullptr;
}

} // namespace corvane::platform
