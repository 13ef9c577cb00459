#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <memory>

namespace corvane::platform
{
struct BusRelease
{
    void operator() (sd_bus* bus) const { sd_bus_close_unref (bus); }
    void operator() (sd_bus_message* message) const { sd_bus_message_unref (message); }
};

using Bus = std::unique_ptr<sd_bus, BusRelease>;
using BusReply = std::unique_ptr<sd_bus_message, BusRelease>;

/** A service on a bus, as its callers know it. */
struct BusService
{
    const char *name, *path, *interface;
};

/** Null when there is no such bus. Each call on it waits at most the timeout for its reply. */
inline Bus connectToBus (int (*open) (sd_bus**), std::chrono::microseconds callTimeout)
{
    sd_bus* bus = nullptr;

    if (open (&bus) >= 0)
        sd_bus_set_method_call_timeout (bus, (std::uint64_t) callTimeout.count());

    return Bus (bus);
}

/** Null when there is no bus, no such service or it refused. */
inline BusReply callOnBus (const Bus& bus, const BusService& to, const char* method, const char* types,
                           auto... arguments)
{
    sd_bus_message* reply = nullptr;

    if (bus != nullptr)
        sd_bus_call_method (bus.get(), to.name, to.path, to.interface, method, nullptr, &reply, types, arguments...);

    return BusReply (reply);
}
} // namespace corvane::platform
