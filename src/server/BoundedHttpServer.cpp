#include "server/BoundedHttpServer.h"

#include "server/ClientConnection.h"
#include "server/MeetingService.h"

#include <semaphore>
#include <thread>

namespace corvane::server
{
namespace
{
// Every member of every room may hold a poll, with some to spare; yet it stays below select()'s 1024 descriptors.
constexpr std::ptrdiff_t maxConnections = MeetingService::maxRooms * Room::maxMembers + 384;

// Enough for a school behind one address.
constexpr size_t maxConnectionsPerOrigin = 128;

class ConnectionThreads final : public httplib::TaskQueue
{
public:
    void enqueue (std::function<void()> serveConnection) override
    {
        freeSlots.acquire();

        const auto task = [this, serveConnection]
        {
            serveConnection();
            freeSlots.release();
        };

        try
        {
            std::thread (task).detach();
        }
        catch (const std::system_error&)
        {
            task(); // only the task can close its socket
        }
    }

    void shutdown() override
    {
        for (std::ptrdiff_t slot = 0; slot < maxConnections; ++slot)
            freeSlots.acquire();
    }

private:
    std::counting_semaphore<> freeSlots { maxConnections };
};

// A connection has its thread to itself, and httplib offers no other way from a reply back to its connection.
thread_local bool lastReplyWasRefusal = false;

/** A refused request may not have been read to its end, and the rest would be taken for the next one. */
void hangUpAfterRefusal (const httplib::Request&, httplib::Response& response)
{
    lastReplyWasRefusal = response.status >= (int) Status::badRequest;

    if (! lastReplyWasRefusal)
        return;

    response.headers.erase ("Keep-Alive");
    response.headers.erase ("Connection");
    response.set_header ("Connection", "close");
}

/** httplib would otherwise repeat a reply in memory for each of thousands of ranges, or compress it at length. */
void askForPlainReply (httplib::Request& request)
{
    request.ranges.clear();
    request.headers.erase ("Accept-Encoding");
}
} // namespace

std::string originOf (const std::string& address)
{
    const bool isLoopback = address.starts_with ("127.") || address.starts_with ("::ffff:127.") || address == "::1";
    return isLoopback ? std::string() : address;
}

BoundedHttpServer::BoundedHttpServer (const ServerOptions& options)
{
    new_task_queue = [] { return new ConnectionThreads; };
    set_tcp_nodelay (true);
    set_post_routing_handler (hangUpAfterRefusal);

    if (options.usesTls())
        loadCertificate (options);

    startListening (options);
}

void BoundedHttpServer::loadCertificate (const ServerOptions& options)
{
    tls.reset (SSL_CTX_new (TLS_server_method()));

    if (tls == nullptr || SSL_CTX_set_min_proto_version (tls.get(), TLS1_2_VERSION) != 1
        || SSL_CTX_use_certificate_chain_file (tls.get(), options.certificateFile.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file (tls.get(), options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key (tls.get()) != 1)
        throw std::runtime_error ("cannot use the certificate " + options.certificateFile + " with the key "
                                  + options.keyFile);
}

void BoundedHttpServer::startListening (const ServerOptions& options)
{
    // httplib's default is SO_REUSEPORT, with which a second server would silently take half of the requests.
    set_socket_options (
        [] (int socket)
        {
            const int on = 1;
            ::setsockopt (socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        });

    if (options.port == 0)
        boundPort = bind_to_any_port (options.host);
    else if (bind_to_port (options.host, options.port))
        boundPort = options.port;

    // httplib's backlog of five overflows when one room connects at once, and each overflow costs a second.
    if (boundPort <= 0 || ::listen (svr_sock_, SOMAXCONN) != 0)
        throw std::runtime_error ("cannot listen on " + options.listeningUrl (options.port));
}

bool BoundedHttpServer::process_and_close_socket (socket_t socket)
{
    const auto origin = originOf (remoteAddressOf (socket));

    if (! admit (origin))
    {
        ::close (socket);
        return false;
    }

    serveConnection (socket);
    release (origin);
    return true;
}

void BoundedHttpServer::serveConnection (socket_t socket)
{
    ClientConnection connection (socket, tls.get());

    for (bool wasLastRequest = false; ! wasLastRequest && connection.awaitRequest();)
        if (! process_request (connection, false, wasLastRequest, askForPlainReply) || lastReplyWasRefusal)
            break;
}

bool BoundedHttpServer::admit (const std::string& origin)
{
    const std::scoped_lock guard (originsLock);
    auto& connections = connectionsByOrigin[origin];

    if (connections == maxConnectionsPerOrigin && ! origin.empty())
        return false;

    ++connections;
    return true;
}

void BoundedHttpServer::release (const std::string& origin)
{
    const std::scoped_lock guard (originsLock);

    if (--connectionsByOrigin[origin] == 0)
        connectionsByOrigin.erase (origin);
}
} // namespace corvane::server
