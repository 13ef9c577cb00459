#pragma once

#include "server/ServerOptions.h"

#include <httplib.h>

#include <map>
#include <mutex>

namespace corvane::server
{
/** The address by which a client's share of the server is rationed.
    Empty, for no rationing, on loopback: that is the operator, or a proxy in front of everybody. */
std::string originOf (const std::string& address);

/** httplib's server with a thread for each connection, so that held polls keep nobody waiting,
    and with bounds on how much of it any one client can take. */
class BoundedHttpServer final : public httplib::Server
{
public:
    /** Starts listening. Throws std::runtime_error when the certificate or the address cannot be used. */
    explicit BoundedHttpServer (const ServerOptions&);

    int port() const { return boundPort; }

private:
    void loadCertificate (const ServerOptions&);
    void startListening (const ServerOptions&);

    bool process_and_close_socket (socket_t) override;
    void serveConnection (socket_t);
    bool admit (const std::string& origin);
    void release (const std::string& origin);

    std::unique_ptr<SSL_CTX, decltype (&SSL_CTX_free)> tls { nullptr, SSL_CTX_free };
    int boundPort = 0;

    std::mutex originsLock;
    std::map<std::string, size_t> connectionsByOrigin;
};
} // namespace corvane::server
