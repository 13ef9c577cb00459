// Requests to our server, which has one room with two members. An input that starts like JSON is a body to a line,
// posted to its "path" with the guest's credentials for those it lacks. Any other is what a connection sends.

#include "JsonMutator.h"
#include "platform/Descriptor.h"
#include "server/ApiRoutes.h"
#include "server/BoundedHttpServer.h"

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
    std::thread ([] { http.listen_after_bind(); }).detach();
    return http.port();
}

void sendBytes (std::string_view bytes)
{
    static const sockaddr_in address { AF_INET, htons (std::uint16_t (startServer())), { htonl (INADDR_LOOPBACK) } };
    const platform::Descriptor connection (socket (AF_INET, SOCK_STREAM, 0));
    require (connect (connection.get(), reinterpret_cast<const sockaddr*> (&address), sizeof address) == 0,
             "a server that still listens");

    send (connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    shutdown (connection.get(), SHUT_WR);

    for (char reply[4096]; recv (connection.get(), reply, sizeof reply, 0) > 0;)
        continue;
}

} // namespace

int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = asText (data, size);
    (text.starts_with ('{') ? postBodies : sendBytes) (text);
    return 0;
}
