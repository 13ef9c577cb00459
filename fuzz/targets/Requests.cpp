// Requests to our server, which has one room with two members. An input that starts like JSON is a body to a line,
// posted to its "path" with the guest's credentials for those it lacks. Any other is what a connection sends.

#include "JsonMutator.h"
#include "platform/Descriptor.h"
#include "server/ApiRoutes.h"
#include "server/BoundedHttpServer.h"

#include <poll.h>

using namespace corvane;
using namespace corvane::fuzz;
using namespace corvane::server;

namespace
{

void postBodies (std::string_view text)
{
    constexpr auto maxDepth = 16;
    MeetingService service ("https://meet.example", {});
    const auto host = service.handle ("/api/create", "{}").body;
    const auto invitation = host["inviteUrl"].get<std::string>();

    auto known = nlohmann::json { { "room", host["room"] }, { "key", invitation.substr (invitation.rfind ('=') + 1) } };
    known.update (service.handle ("/api/join", known.dump()).body);
    known["to"] = host["participant"];

    for (const auto line : split (text, '\n'))
    {
        auto body = nlohmann::json::parse (line, nullptr, false);

        if (! body.is_object() || ! body["path"].is_string())
            continue;

        body.insert (known.cbegin(), known.cend());

        // A poll that finds nothing would be held, so it is the host's, who has at least the guest's arrival waiting.
        if (const auto path = body["path"].get<std::string>(); path != "/api/poll")
            service.handle (path, body.dump()).body.dump();
    }

    auto poll = host;
    poll["after"] = 0;
    juce::var read;
    require (parseJsonBytes (service.handle ("/api/poll", poll.dump()).body.dump(), read, maxDepth),
             "nothing from a guest makes the host's poll unreadable");
}

int startServer()
{
    requirePrivateNetwork();

    static auto& http = *new BoundedHttpServer ({ .port = 0 });
    static auto& service = *new MeetingService ("https://meet.example", {});
    addApiRoutes (http, service);
    std::thread ([] { http.serve(); }).detach();
    return http.port();
}

// The fuzzer's timer interrupts whatever this thread waits for, every few seconds: a connection still being made,
// a request half sent and a reply half read are no failure of the server's.
bool connectTo (int socket, const sockaddr_in& address)
{
    if (connect (socket, reinterpret_cast<const sockaddr*> (&address), sizeof address) == 0)
        return true;

    pollfd connecting { socket, POLLOUT, 0 };

    while (errno == EINTR)
        if (poll (&connecting, 1, -1) > 0)
        {
            int error = 0;
            socklen_t size = sizeof error;
            return getsockopt (socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }

    return false;
}

void sendAll (int socket, std::string_view bytes)
{
    while (! bytes.empty())
        if (const auto sent = send (socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); sent >= 0)
            bytes.remove_prefix ((size_t) sent);
        else if (errno != EINTR)
            break;
}

/** Sends the bytes on a connection of their own, reads until the server hangs up, and returns how the reply began. */
std::string exchange (std::string_view bytes)
{
    static const sockaddr_in address { AF_INET, htons (std::uint16_t (startServer())), { htonl (INADDR_LOOPBACK) } };
    const platform::Descriptor connection (socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    require (connectTo (connection.get(), address), "a server that still listens");

    sendAll (connection.get(), bytes);
    shutdown (connection.get(), SHUT_WR);

    std::string reply;

    for (char piece[4096];;)
        if (const auto received = recv (connection.get(), piece, sizeof piece, 0); received > 0)
            reply.append (piece, reply.size() < 16 ? (size_t) received : 0); // its beginning is enough
        else if (received == 0 || errno != EINTR)
            return reply;
}

/** A server that only listens could still be turning everyone away, had an input kept a slot or a thread: so now
    and then a whole request of our own has to be answered. */
void sendBytes (std::string_view bytes)
{
    static int sent = 0;
    exchange (bytes);

    if (++sent % 64 == 0)
        require (exchange ("POST /api/join HTTP/1.1\r\nContent-Length: 22\r\n\r\n{\"room\":\"a\",\"key\":\"b\"}")
                     .starts_with ("HTTP/1.1 404"),
                 "a server that still serves");
}

} // namespace

int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = asText (data, size);
    (text.starts_with ('{') ? postBodies : sendBytes) (text);
    return 0;
}
