#pragma once

#include "support/Programs.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

namespace corvane::test
{

/** True for root itself, false for a root that only a user namespace makes. */
bool isRootOfTheMachine();

/** A system bus of its own, with the desktop's broker of real-time rights on it and an authority that lets one
    ordinary user have them, as a desktop lets the user in front of it. Nothing of the machine's own bus is used.

    While it lives DBUS_SYSTEM_BUS_ADDRESS names it. It needs root, as the broker does. Throws when it cannot start. */
class RealtimeKitBus
{
public:
    /** Why it cannot run here; empty when it can. */
    static std::string unavailableBecause();

    /** The options are rtkit-daemon's, such as "--max-realtime-priority=3"; or, with a stand-in, the path of a
        program of the tests' own that takes the broker's place, its arguments. */
    explicit RealtimeKitBus (const std::string& grantedUser, const std::vector<std::string>& brokerOptions = {},
                             const std::string& standIn = {});

    /** What the broker said, for a failure message. */
    juce::String log() const;

private:
    void waitForName (const char* name, const platform::ChildProcess&) const;

    TempFolder temp;
    const std::string address = "unix:path=" + temp.path ("socket");
    const ScopedVariable busVariable { "DBUS_SYSTEM_BUS_ADDRESS", address };
    std::unique_ptr<platform::ChildProcess> bus, authority, broker;
};

} // namespace corvane::test
