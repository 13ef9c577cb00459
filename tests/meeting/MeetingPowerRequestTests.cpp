#include "meeting/MeetingPowerRequest.h"
#include "support/Programs.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>

namespace corvane::test
{
namespace
{
/** A private message bus, standing for both the session's and the system's, with a screen saver and a login manager. */
class Desktop
{
public:
    Desktop()
    {
        EXPECT_TRUE (waitUntil ([this] { return sd_bus_open_user (&bus) >= 0; }));
        sd_bus_add_fallback (bus, nullptr, "/org/freedesktop", answer, this);
        sd_bus_request_name (bus, "org.freedesktop.ScreenSaver", 0);
        sd_bus_request_name (bus, "org.freedesktop.login1", 0);

        server = std::jthread (
            [this] (std::stop_token stop)
            {
                while (! stop.stop_requested())
                    if (sd_bus_process (bus, nullptr) <= 0)
                        sd_bus_wait (bus, 10'000);

                sd_bus_close_unref (bus);
            });
    }

    /** The lock is the writing end of a pipe, which hangs up once every copy of it is closed. */
    bool isSleepBlocked() const
    {
        pollfd readingEnd { lockWatch, POLLIN, 0 };
        return lockWatch >= 0 && poll (&readingEnd, 1, 0) == 0;
    }

    std::atomic<int> displayInhibitors { 0 };
    std::atomic<bool> refuseSleepLock { false };

private:
    static int answer (sd_bus_message* call, void* context, sd_bus_error*)
    {
        constexpr std::uint32_t cookie = 42;
        auto& self = *static_cast<Desktop*> (context);

        const auto is = [call] (const char* interface, const char* method, const char* signature) {
            return sd_bus_message_is_method_call (call, interface, method)
                   && sd_bus_message_has_signature (call, signature);
        };

        if (is ("org.freedesktop.ScreenSaver", "Inhibit", "ss"))
        {
            ++self.displayInhibitors;
            return sd_bus_reply_method_return (call, "u", cookie);
        }

        if (std::uint32_t given = 0;
            is ("org.freedesktop.ScreenSaver", "UnInhibit", "u") && sd_bus_message_read (call, "u", &given) > 0)
        {
            self.displayInhibitors -= given == cookie;
            return sd_bus_reply_method_return (call, "");
        }

        int ends[2];

        if (! is ("org.freedesktop.login1.Manager", "Inhibit", "ssss") || self.refuseSleepLock
            || pipe2 (ends, O_CLOEXEC) != 0)
            return -EACCES;

        const platform::Descriptor lock (ends[1]);
        self.lockWatch = ends[0];
        return sd_bus_reply_method_return (call, "h", ends[1]);
    }

    const TempFolder temp;
    const std::string address = "unix:path=" + temp.path ("bus");
    const ScopedVariable sessionBus { "DBUS_SESSION_BUS_ADDRESS", address },
        systemBus { "DBUS_SYSTEM_BUS_ADDRESS", address };
    const std::unique_ptr<platform::ChildProcess> daemon =
        startProgram ({ "dbus-daemon", { "--session", "--nofork", "--address=" + address } });
    sd_bus* bus = nullptr;
    std::atomic<int> lockWatch { -1 };
    std::jthread server;
};

TEST (MeetingPowerRequest, HoldsDisplayAndSystemTogetherOrNotAtAll)
{
    Desktop desktop;
    MeetingPowerRequest request;

    desktop.refuseSleepLock = true;
    EXPECT_FALSE (request.acquire());
    EXPECT_TRUE (waitUntil ([&] { return desktop.displayInhibitors == 0; }));

    desktop.refuseSleepLock = false;
    EXPECT_TRUE (request.acquire() && request.acquire());
    EXPECT_EQ (desktop.displayInhibitors, 1);
    EXPECT_TRUE (desktop.isSleepBlocked());

    EXPECT_TRUE (request.release());
    EXPECT_EQ (desktop.displayInhibitors, 0);
    EXPECT_TRUE (waitUntil ([&] { return ! desktop.isSleepBlocked(); }));
}

TEST (MeetingPowerRequest, IsRefusedWhereThereIsNoBus)
{
    const ScopedVariable noBus ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    MeetingPowerRequest request;

    EXPECT_FALSE (request.acquire());
    EXPECT_TRUE (request.release());
}
} // namespace
} // namespace corvane::test
