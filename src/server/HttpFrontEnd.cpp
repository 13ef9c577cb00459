#include "server/HttpFrontEnd.h"

#include <httplib.h>

#include <semaphore>
#include <thread>

namespace corvane::server
{
namespace
{
// Every member of every room may hold a poll, with threads to spare; yet it stays below select()'s 1024 descriptors.
constexpr std::ptrdiff_t maxConnections = MeetingService::maxRooms * Room::maxMembers + 384;

// A member asks again at once, and a new TLS handshake would cost it two round trips.
constexpr size_t maxRequestsPerConnection = 10000;
constexpr time_t keepAliveSeconds = 2;

/** A thread for each connection: in a pool of a few, held polls would make every other request wait. */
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

std::unique_ptr<httplib::Server> makeServer (const Options& options)
{
    if (! options.usesTls())
        return std::make_unique<httplib::Server>();

    auto server = std::make_unique<httplib::SSLServer> (options.certificateFile.c_str(), options.keyFile.c_str());

    if (! server->is_valid() || SSL_CTX_check_private_key (server->ssl_context()) != 1)
        throw std::runtime_error ("cannot use the certificate " + options.certificateFile + " with the key "
                                  + options.keyFile);

    SSL_CTX_set_min_proto_version (server->ssl_context(), TLS1_2_VERSION);
    return server;
}

void send (const Reply& reply, httplib::Response& response)
{
    response.status = (int) reply.status;
    response.set_header ("Cache-Control", "no-store");
    response.set_content (reply.body.dump(), "application/json");
}

/** What is left of the body would be taken for the next request, so the client is told to hang up. */
void refuseUnread (const Refusal& refusal, httplib::Response& response)
{
    response.set_header ("Connection", "close");
    send (Reply::refusing (refusal), response);
}

/** Turns away, before httplib reads their bodies without any limit, the requests that we do not read ourselves. */
httplib::Server::HandlerResponse screen (const httplib::Request& request, httplib::Response& response)
{
    if (request.method != "POST" || ! MeetingService::serves (request.path))
        refuseUnread ({ Status::notFound, "no such request" }, response);
    else if (request.is_multipart_form_data())
        refuseUnread ({ Status::badRequest, "malformed request" }, response);
    else
        return httplib::Server::HandlerResponse::Unhandled;

    return httplib::Server::HandlerResponse::Handled;
}

/** Loopback is the operator, or a proxy in front of everybody. */
std::string originOf (const httplib::Request& request)
{
    const auto& address = request.remote_addr;
    const bool isLoopback = address.starts_with ("127.") || address.starts_with ("::ffff:127.") || address == "::1";
    return isLoopback ? std::string() : address;
}

void answer (MeetingService& service, const httplib::Request& request, httplib::Response& response,
             const httplib::ContentReader& readContent)
{
    // httplib's own limit looks at Content-Length alone, and so misses chunked and compressed bodies.
    std::string body;
    const auto append = [&] (const char* data, size_t size)
    { return body.append (data, size).size() <= RequestBody::maxBytes; };

    if (readContent (append))
        send (service.handle (request.path, body, originOf (request)), response);
    else if (body.size() > RequestBody::maxBytes || response.status == (int) Status::tooLarge)
        refuseUnread ({ Status::tooLarge, "request too large" }, response);
    else
        refuseUnread ({ Status::badRequest, "malformed request" }, response);
}
} // namespace

HttpFrontEnd::HttpFrontEnd (const Options& options) : http (makeServer (options))
{
    http->new_task_queue = [] { return new ConnectionThreads; };
    http->set_tcp_nodelay (true);
    http->set_keep_alive_max_count (maxRequestsPerConnection);
    http->set_keep_alive_timeout (keepAliveSeconds);
    http->set_payload_max_length (RequestBody::maxBytes);
    http->set_pre_routing_handler (screen);
    http->set_exception_handler (
        [] (const auto&, auto& response, std::exception_ptr) {
            send (Reply::refusing ({ Status::serverError, "server error" }), response);
        });
    listen (options);
}

HttpFrontEnd::~HttpFrontEnd() = default;

void HttpFrontEnd::listen (const Options& options)
{
    // httplib's default is SO_REUSEPORT, with which a second server would silently take half of the requests.
    http->set_socket_options (
        [this] (int socket)
        {
            const int on = 1;
            ::setsockopt (socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            listeningSocket = socket;
        });

    if (options.port == 0)
        boundPort = http->bind_to_any_port (options.host);
    else if (http->bind_to_port (options.host, options.port))
        boundPort = options.port;

    // httplib's backlog of five overflows when one room connects at once, and each overflow costs a second.
    if (boundPort <= 0 || ::listen (listeningSocket, SOMAXCONN) != 0)
        throw std::runtime_error ("cannot listen on " + options.listeningUrl (options.port));
}

void HttpFrontEnd::serve (MeetingService& service)
{
    http->Post (".*", [&] (const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) { answer (service, request, response, reader); });

    http->listen_after_bind();
}
} // namespace corvane::server
