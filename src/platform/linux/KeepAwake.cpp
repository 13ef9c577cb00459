#include "platform/KeepAwake.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace corvane::platform
{
namespace
{

// The calls are made on the message thread, so a service that hangs must not hold it for long.
constexpr std::uint64_t callTimeoutUs = 1'000'000;

struct Release
{
    void operator() (sd_bus* bus) const { sd_bus_close_unref (bus); }
    void operator() (sd_bus_message* message) const { sd_bus_message_unref (message); }
};

using Bus = std::unique_ptr<sd_bus, Release>;
using Reply = std::unique_ptr<sd_bus_message, Release>;

struct Service
{
    const char *name, *path, *interface;
};

constexpr Service screenSaver { "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                "org.freedesktop.ScreenSaver" };

constexpr Service loginManager { "org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager" };

Bus connect (int (*open) (sd_bus**))
{
    sd_bus* bus = nullptr;

    if (open (&bus) >= 0)
        sd_bus_set_method_call_timeout (bus, callTimeoutUs);

    return Bus (bus);
}

/** Null when there is no bus, no such service or it refused. */
Reply call (const Bus& bus, const Service& to, const char* method, const char* types, auto... arguments)
{
    sd_bus_message* reply = nullptr;

    if (bus != nullptr)
        sd_bus_call_method (bus.get(), to.name, to.path, to.interface, method, nullptr, &reply, types, arguments...);

    return Reply (reply);
}

class Inhibitors final : public KeepAwake
{
public:
    ~Inhibitors() override { withdraw(); }

    bool keepDisplayOn (const char* application, const char* reason)
    {
        sessionBus = connect (sd_bus_open_user);
        const auto reply = call (sessionBus, screenSaver, "Inhibit", "ss", application, reason);

        if (std::uint32_t cookie = 0; reply != nullptr && sd_bus_message_read (reply.get(), "u", &cookie) > 0)
            displayCookie = cookie;

        return displayCookie.has_value();
    }

    bool keepSystemAwake (const char* application, const char* reason)
    {
        const auto systemBus = connect (sd_bus_open_system);
        sleepLock = call (systemBus, loginManager, "Inhibit", "ssss", "sleep:idle", application, reason, "block");
        return sleepLock != nullptr;
    }

    bool withdraw() override
    {
        sleepLock.reset();
        const auto cookie = std::exchange (displayCookie, std::nullopt);
        return ! cookie || call (sessionBus, screenSaver, "UnInhibit", "u", *cookie) != nullptr;
    }

private:
    Bus sessionBus; // the screen saver forgets a client that disconnects
    std::optional<std::uint32_t> displayCookie;
    Reply sleepLock; // owns the descriptor whose closing ends the inhibition
};

} // namespace

std::unique_ptr<KeepAwake> KeepAwake::request (const char* application, const char* reason)
{
    auto inhibitors = std::make_unique<Inhibitors>();

    if (inhibitors->keepDisplayOn (application, reason) && inhibitors->keepSystemAwake (application, reason))
        return inhibitors;

    return nullptr;
}

} // namespace corvane::platform
