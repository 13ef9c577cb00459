#pragma once

#include "server/MeetingService.h"
#include "server/ServerOptions.h"

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace corvane::server
{
/** The share of the server by which a client is rationed: its IPv4 address, or the /64 network of its IPv6 address,
    which is what one subscriber gets. Loopback is rationed like any other address. */
std::string originOf (const std::string& address);

/** httplib's server with a thread for each connection, so that held polls keep nobody waiting,
    and with bounds on how much of it any one client can take. */
class BoundedHttpServer final : public httplib::Server
{
public:
    // Every member of every room may hold a poll, with some to spare.
    static constexpr size_t maxConnections = MeetingService::maxRooms * Room::maxMembers + 384;

    // The same share as of the rooms, so that it takes as many addresses to hold all of these as all of those.
    static constexpr size_t maxConnectionsPerOrigin =
        maxConnections * MeetingService::maxRoomsPerOrigin / MeetingService::maxRooms;

    /** Starts listening. Throws std::runtime_error when the certificate or the address cannot be used. */
    explicit BoundedHttpServer (const ServerOptions&);

    /** Stops, and waits until every connection has been closed. */
    ~BoundedHttpServer() override;

    int port() const { return boundPort; }

    /** Takes connections until stop() is called. Nothing that a client does, nor a shortage of descriptors or
        memory, stops it before; throws std::runtime_error when the listening socket itself fails. */
    void serve();

    /** From any thread: serve() returns, and connections already taken are served to their end. */
    void stop();

private:
    void loadCertificate (const ServerOptions&);
    void startListening (const ServerOptions&);

    void take (int socket);
    void serveConnection (int socket);
    bool admit (const std::string& origin);
    void release (const std::string& origin);

    std::unique_ptr<SSL_CTX, decltype (&SSL_CTX_free)> tls { nullptr, SSL_CTX_free };
    int boundPort = 0;

    std::mutex connectionsLock;
    std::condition_variable allClosed;
    size_t openConnections = 0;
    std::map<std::string, size_t> connectionsByOrigin;
};
} // namespace corvane::server
