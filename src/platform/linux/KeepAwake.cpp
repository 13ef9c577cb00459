/*
 * Holds off the screen saver through the session bus, and sleep and idling through the login
 * manager on the system bus. request() obtains both or returns null, and the object it returns
 * holds them until withdraw() or its destruction. The two end differently: the first by a call
 * that hands back its cookie, the second by closing a descriptor.
 */
#include "platform/KeepAwake.h"

#include "platform/linux/BusCalls.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace corvane::platform
{
namespace
{

// The calls are made on the message thread, so a service that hangs must not hold it for long.
constexpr std::chrono::microseconds callTimeout = std::chrono::seconds (1);

constexpr BusService screenSaver { "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                   "org.freedesktop.ScreenSaver" };

constexpr BusService loginManager { "org.freedesktop.login1", "/org/freedesktop/login1",
                                    "org.freedesktop.login1.Manager" };

class Inhibitors final : public KeepAwake
{
public:
    ~Inhibitors() override { withdraw(); }

    bool keepDisplayOn (const char* application, const char* reason)
    {
        sessionBus = connectToBus (sd_bus_open_user, callTimeout);
        const auto reply = callOnBus (sessionBus, screenSaver, "Inhibit", "ss", application, reason);

        // Optional rather than compared with zero, so that even a cookie of 0 would be given back.
        if (std::uint32_t cookie = 0; reply != nullptr && sd_bus_message_read (reply.get(), "u", &cookie) > 0)
            displayCookie = cookie;

        return displayCookie.has_value();
    }

    bool keepSystemAwake (const char* application, const char* reason)
    {
        const auto systemBus = connectToBus (sd_bus_open_system, callTimeout);
        sleepLock = callOnBus (systemBus, loginManager, "Inhibit", "ssss", "sleep:idle", application, reason, "block");
        return sleepLock != nullptr;
    }

    bool withdraw() override
    {
        sleepLock.reset();
        // Emptied before the call, so a second withdrawal, such as the destructor's after an
        // explicit one, sends nothing and counts as success.
        const auto cookie = std::exchange (displayCookie, std::nullopt);
        return ! cookie || callOnBus (sessionBus, screenSaver, "UnInhibit", "u", *cookie) != nullptr;
    }

private:
    Bus sessionBus; // the screen saver forgets a client that disconnects
    std::optional<std::uint32_t> displayCookie;
    BusReply sleepLock; // owns the descriptor whose closing ends the inhibition
};

} // namespace

std::unique_ptr<KeepAwake> KeepAwake::request (const char* application, const char* reason)
{
    auto inhibitors = std::make_unique<Inhibitors>();

    // When only the second request fails, the destructor withdraws the first.
    if (inhibitors->keepDisplayOn (application, reason) && inhibitors->keepSystemAwake (application, reason))
        return inhibitors;

    return nullptr;
}

} // namespace corvane::platform
