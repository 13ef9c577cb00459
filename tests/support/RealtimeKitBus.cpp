/*
 * Runs a private system bus, an authority and a broker as child processes. The constructor writes
 * the rules and the bus configuration first, then starts the three in that order, each only after
 * the one before it answers or owns its name. They share one temporary folder for the socket,
 * settings and logs. The variable with the bus address is set before the constructor's body runs,
 * so the children and dbus-send find this bus instead of the machine's.
 */
#include "support/RealtimeKitBus.h"

#include "support/PrivateHome.h"

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace corvane::test
{
namespace
{

constexpr auto brokerName = "org.freedesktop.RealtimeKit1", authorityName = "org.freedesktop.PolicyKit1";
constexpr auto brokerProgram = "/usr/libexec/rtkit-daemon", authorityProgram = "/usr/lib/polkit-1/polkitd";

// The authority reads its rules from a fixed folder, so it gets a view of the file system of its own, in which
// ours stand there.
constexpr auto rulesFolder = "/etc/polkit-1/rules.d";

// Any user may connect and exchange messages, but a name can be owned only by root or by the one
// account that its policy lists.
juce::String busConfiguration (const std::string& socket)
{
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)"
           + juce::String (socket) + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
  <policy user="root"><allow own="*"/></policy>
  <policy user="rtkit"><allow own=")"
           + brokerName + R"("/></policy>
  <policy user="polkitd"><allow own=")"
           + authorityName + R"("/></policy>
</busconfig>
)";
}

juce::String grantingRule (const std::string& user)
{
    // For any other user or action the function returns nothing, and the authority goes on to its
    // usual answer.
    return R"(polkit.addRule (function (action, subject) {
    if (action.id == "org.freedesktop.RealtimeKit1.acquire-real-time" && subject.user == ")"
           + juce::String (user) + R"(")
        return polkit.Result.YES;
});
)";
}

} // namespace

bool isRootOfTheMachine()
{
    // In the first user namespace, every id maps to itself.
    std::ifstream map ("/proc/self/uid_map");
    // These starting values fail the test below if the file cannot be opened.
    std::uint64_t inside = 1, outside = 1, count = 0;
    map >> inside >> outside >> count;
    // A root made by a user namespace reads a map such as "0 1000 1", so outside is 1000 and the
    // result false. The count here is 2^32 - 1, the whole range of ids.
    return geteuid() == 0 && inside == 0 && outside == 0 && count == 4294967295;
}

std::string RealtimeKitBus::unavailableBecause()
{
    if (! isRootOfTheMachine())
        return "only root may start a broker of real-time rights";

    for (const auto* program : { brokerProgram, authorityProgram })
        if (access (program, X_OK) != 0)
            return std::string (program) + " is not installed";

    // A trial run of what the authority needs later, when its rules are mounted over the fixed
    // folder.
    if (runProgram ({ "unshare", { "--mount", "true" } }).exitCode != 0)
        return "this machine lets no process have a view of the file system of its own";

    return {};
}

RealtimeKitBus::RealtimeKitBus (const std::string& grantedUser, const std::vector<std::string>& brokerOptions,
                                const std::string& standIn)
{
    // The broker and the authority drop root, and the user's programs must reach the socket too.
    openWayTo (temp.file ("socket"));
    chmod (temp.path().c_str(), 0755);
    const auto rules = temp.file ("rules");
    rules.createDirectory();
    // The authority reads the rules under its own account, so others need to enter this folder.
    chmod (rules.getFullPathName().toRawUTF8(), 0755);
    rules.getChildFile ("50-corvane-tests.rules").replaceWithText (grantingRule (grantedUser));
    temp.file ("bus.conf").replaceWithText (busConfiguration (temp.path ("socket")));

    // With --nofork the daemon stays the process that bus holds, so bus->isRunning() speaks of the
    // daemon itself.
    bus = startProgram ({ .program = "dbus-daemon",
                          .arguments = { "--config-file=" + temp.path ("bus.conf"), "--nofork", "--nopidfile" },
                          .outputFile = temp.path ("bus.log") });

    if (! waitUntil ([this] { return busAnswers (address); }))
        throw std::runtime_error ("the private system bus did not start: "
                                  + temp.file ("bus.log").loadFileAsString().toStdString());

    // The three arguments after the script become $0, $1 and $2, so no path needs quoting inside
    // it. The && keeps the authority from starting with the machine's rules when the mount fails,
    // and exec makes it the very process that waitForName watches.
    authority = startProgram ({ .program = "unshare",
                                .arguments = { "--mount", "--propagation", "private", "sh", "-c",
                                               "mount --bind \"$0\" \"$1\" && exec \"$2\" --no-debug",
                                               rules.getFullPathName().toStdString(), rulesFolder, authorityProgram },
                                .outputFile = temp.path ("authority.log") });
    waitForName (authorityName, *authority);

    // Its own limits would forbid it the log file.
    auto arguments = brokerOptions;

    if (standIn.empty())
        arguments.insert (arguments.end(), { "--stderr", "--no-limit-resources" });

    broker = startProgram ({ .program = standIn.empty() ? brokerProgram : standIn,
                             .arguments = arguments,
                             .outputFile = temp.path ("broker.log") });
    waitForName (brokerName, *broker);
}

void RealtimeKitBus::waitForName (const char* name, const platform::ChildProcess& owner) const
{
    const auto owned = [&]
    {
        // NameHasOwner only asks; it starts no service by itself.
        return runProgram ({ "dbus-send",
                             { "--system", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.NameHasOwner", std::string ("string:") + name } })
            .output.contains ("boolean true");
    };

    // The wait also ends once the owner or the bus has died, so a crash is reported without
    // sitting out the time limit. The last owned() then tells a name that appeared from a death or
    // a timeout.
    if (! waitUntil ([&] { return owned() || ! owner.isRunning() || ! bus->isRunning(); }) || ! owned())
        throw std::runtime_error (std::string (name) + " did not appear on the private bus:\n"
                                  + temp.file ("bus.log").loadFileAsString().toStdString()
                                  + temp.file ("authority.log").loadFileAsString().toStdString() + log().toStdString());
}

juce::String RealtimeKitBus::log() const
{
    // Empty while there is no such file, so waitForName can call this before the broker has
    // started.
    return temp.file ("broker.log").loadFileAsString();
}

} // namespace corvane::test
