#pragma once

#include "support/Programs.h"
#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

namespace corvane::test
{

/** The real CorvaneMeetingServer, listening on a free loopback port. Throws when it cannot start. */
class MeetingServer
{
public:
    /** The options come after "--listen 127.0.0.1:0", so they may override it. */
    explicit MeetingServer (const std::vector<std::string>& options = {});

    /** Such as "http://127.0.0.1:40123". */
    const std::string& url() const { return address; }

    /** While it is frozen it accepts connections and answers nothing. */
    void freeze() const;
    void thaw() const;

    /** Ends it at once, as a crash would. */
    void stop() const;

    int processId() const { return process->id(); }

    /** All that it has printed. */
    juce::String output() const { return temp.file ("output").loadFileAsString(); }

private:
    TempFolder temp;
    std::unique_ptr<platform::ChildProcess> process;
    std::string address;
};

/** What a guest sends to "/api/join" for the room of a host that "/api/create" gave this reply. */
inline nlohmann::json invitationOf (const nlohmann::json& host)
{
    const std::string link = host["inviteUrl"];
    return { { "room", host["room"] }, { "key", link.substr (link.rfind ('=') + 1) } };
}

} // namespace corvane::test
