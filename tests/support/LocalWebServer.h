#pragma once

#include "support/Certificate.h"
#include "support/Wait.h"

#include <httplib.h>

#include <thread>

namespace corvane::test
{

/** A web server on a free loopback port that answers as the test tells it to; with a certificate, over TLS. */
class LocalWebServer
{
public:
    explicit LocalWebServer (const std::function<void (httplib::Server&)>& addRoutes, const Certificate* tls = nullptr)
    {
        if (tls != nullptr)
            server = std::make_unique<httplib::SSLServer> (tls->certificateFile().c_str(), tls->keyFile().c_str());

        addRoutes (*server);
        server->set_keep_alive_timeout (1); // stopping waits for idle connections
        origin = (tls != nullptr ? "https" : "http")
                 + ("://127.0.0.1:" + std::to_string (server->bind_to_any_port ("127.0.0.1")));
        thread = std::jthread ([this] { server->listen_after_bind(); });

        if (! waitUntil ([this] { return server->is_running(); }))
            throw std::runtime_error ("the web server did not start");
    }

    ~LocalWebServer() { server->stop(); }

    std::string url (const std::string& path = {}) const { return origin + path; }

private:
    std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>();
    std::string origin;
    std::jthread thread;
};

} // namespace corvane::test
