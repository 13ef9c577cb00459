#pragma once

#include "server/MeetingService.h"
#include "server/Options.h"

#include <memory>

namespace httplib
{
class Server;
}

namespace corvane::server
{
/** Carries the signalling API over HTTP or HTTPS. It logs nothing, because nearly every request holds a secret. */
class HttpFrontEnd
{
public:
    /** Starts listening. Throws std::runtime_error when the certificate or the address cannot be used. */
    explicit HttpFrontEnd (const Options&);
    ~HttpFrontEnd();

    int port() const { return boundPort; }

    /** Answers requests; returns only if the listening socket fails. */
    void serve (MeetingService&);

private:
    void listen (const Options&);

    std::unique_ptr<httplib::Server> http;
    int listeningSocket = -1;
    int boundPort = 0;
};
} // namespace corvane::server
