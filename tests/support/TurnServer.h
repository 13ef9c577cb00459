#pragma once

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

namespace corvane::test
{

/** coturn on loopback, over UDP and TCP, accepting time-limited credentials.
    Its port is fixed, so it belongs inside a private network. */
class TurnServer
{
public:
    static constexpr int port = 3478;

    /** Returns when it listens, or throws. */
    TurnServer();

    /** The options that make a meeting server hand out this relay. */
    std::vector<std::string> meetingServerOptions (const std::vector<std::string>& transports = { "udp", "tcp" }) const;

private:
    TempFolder temp;
    std::unique_ptr<platform::ChildProcess> process;
};

} // namespace corvane::test
