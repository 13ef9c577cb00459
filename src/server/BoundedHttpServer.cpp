#include "server/BoundedHttpServer.h"

#include "server/ClientConnection.h"

#include <arpa/inet.h>

#include <thread>

namespace corvane::server
{
namespace
{
using namespace std::chrono_literals;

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

/** What accept() reports of the listening socket itself, rather than of one connection or of a passing shortage. */
bool isListeningFailure (int error)
{
    return error == EBADF || error == EINVAL || error == ENOTSOCK || error == EOPNOTSUPP || error == EFAULT;
}
} // namespace

std::string originOf (const std::string& address)
{
    in6_addr ipv6 {};

    if (inet_pton (AF_INET6, address.c_str(), &ipv6) != 1 || IN6_IS_ADDR_V4MAPPED (&ipv6))
        return address;

    std::fill (std::begin (ipv6.s6_addr) + 8, std::end (ipv6.s6_addr), 0);
    std::array<char, INET6_ADDRSTRLEN> network {};
    inet_ntop (AF_INET6, &ipv6, network.data(), network.size());
    return network.data() + std::string ("/64");
}

BoundedHttpServer::BoundedHttpServer (const ServerOptions& options)
{
    set_tcp_nodelay (true);
    set_post_routing_handler (hangUpAfterRefusal);

    if (options.usesTls())
        loadCertificate (options);

    startListening (options);
}

BoundedHttpServer::~BoundedHttpServer()
{
    stop();

    std::unique_lock guard (connectionsLock);
    allClosed.wait (guard, [this] { return openConnections == 0; });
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

void BoundedHttpServer::serve()
{
    for (auto listening = svr_sock_.load(); listening != INVALID_SOCKET; listening = svr_sock_)
    {
        if (const auto socket = ::accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC); socket >= 0)
            take (socket);
        else if (svr_sock_ == INVALID_SOCKET)
            break;
        else if (isListeningFailure (errno))
            throw std::runtime_error ("the listening socket failed");
        else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            std::this_thread::sleep_for (10ms); // until connections that end give some back
    }
}

void BoundedHttpServer::stop()
{
    const auto listening = svr_sock_.exchange (INVALID_SOCKET);

    if (listening == INVALID_SOCKET)
        return;

    ::shutdown (listening, SHUT_RDWR); // wakes serve()
    ::close (listening);
}

/** A connection that cannot have a thread of its own is closed at once: left waiting, it would only be answered
    after its client had given up, and would keep the clients behind it waiting too. */
void BoundedHttpServer::take (int socket)
{
    const auto origin = originOf (remoteAddressOf (socket));

    if (! admit (origin))
    {
        ::close (socket);
        return;
    }

    try
    {
        std::thread (
            [this, socket, origin]
            {
                serveConnection (socket);
                release (origin);
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        ::close (socket);
        release (origin);
    }
}

void BoundedHttpServer::serveConnection (int socket)
{
    ClientConnection connection (socket, tls.get());

    for (bool wasLastRequest = false; ! wasLastRequest && connection.awaitRequest();)
        if (! process_request (connection, false, wasLastRequest, askForPlainReply) || lastReplyWasRefusal)
            break;
}

bool BoundedHttpServer::admit (const std::string& origin)
{
    const std::scoped_lock guard (connectionsLock);
    auto& ofOrigin = connectionsByOrigin[origin];

    if (openConnections == maxConnections || ofOrigin == maxConnectionsPerOrigin)
    {
        if (ofOrigin == 0)
            connectionsByOrigin.erase (origin);

        return false;
    }

    ++ofOrigin;
    ++openConnections;
    return true;
}

void BoundedHttpServer::release (const std::string& origin)
{
    const std::scoped_lock guard (connectionsLock);

    if (--connectionsByOrigin[origin] == 0)
        connectionsByOrigin.erase (origin);

    if (--openConnections == 0)
        allClosed.notify_all();
}
} // namespace corvane::server
