// A broker of real-time rights on a bus that answers late: it takes the name on the system bus, answers each
// question after the number of milliseconds of its first argument, and grants nothing.

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace
{
std::chrono::milliseconds delay;

template <char type, auto value>
int answer (sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    std::this_thread::sleep_for (delay);
    return sd_bus_message_append (reply, (const char[]) { type, 0 }, value);
}

int refuse (sd_bus_message*, void*, sd_bus_error* error)
{
    std::this_thread::sleep_for (delay);
    return sd_bus_error_set_const (error, SD_BUS_ERROR_ACCESS_DENIED, "no real time here");
}

const sd_bus_vtable service[] = {
    SD_BUS_VTABLE_START (0), SD_BUS_PROPERTY ("MaxRealtimePriority", "i", (answer<'i', std::int32_t { 20 }>), 0, 0),
    SD_BUS_PROPERTY ("RTTimeUSecMax", "x", (answer<'x', std::int64_t { 200'000 }>), 0, 0),
    SD_BUS_METHOD ("MakeThreadRealtime", "tu", "", refuse, 0), SD_BUS_VTABLE_END
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    delay = std::chrono::milliseconds (std::atoi (argv[1]));
    sd_bus* bus = nullptr;

    if (sd_bus_open_system (&bus) < 0
        || sd_bus_add_object_vtable (bus, nullptr, "/org/freedesktop/RealtimeKit1", "org.freedesktop.RealtimeKit1",
                                     service, nullptr)
               < 0
        || sd_bus_request_name (bus, "org.freedesktop.RealtimeKit1", 0) < 0)
        return 1;

    while (sd_bus_process (bus, nullptr) >= 0)
        sd_bus_wait (bus, UINT64_MAX);

    return 1;
}
