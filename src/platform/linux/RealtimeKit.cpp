#include "platform/linux/RealtimeKit.h"

#include "platform/linux/BusCalls.h"

#include <sys/resource.h>

#include <algorithm>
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

bool limitRealtimeRunning (std::int64_t maxMicroseconds)
{
    rlimit limit {};

    if (maxMicroseconds <= 0 || getrlimit (RLIMIT_RTTIME, &limit) != 0)
        return false;

    const auto most = (rlim_t) maxMicroseconds;

    if (limit.rlim_max <= most)
        return true;

    limit.rlim_max = most;
    limit.rlim_cur = std::min (limit.rlim_cur, most);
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
