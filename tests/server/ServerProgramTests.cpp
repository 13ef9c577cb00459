#include "platform/HttpClient.h"
#include "support/Certificate.h"
#include "support/MeetingServer.h"
#include "support/ScopedVariable.h"

#include <gmock/gmock.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <future>

namespace corvane::test
{
namespace
{
using nlohmann::json;
using testing::StartsWith;

platform::HttpResponse post (const std::string& url, const std::string& body, const std::string& header = "Accept: */*")
{
    return platform::HttpClient().perform ({ .url = url, .headers = { header }, .postBody = body });
}

json createRoom (const MeetingServer& server)
{
    return json::parse (post (server.url() + "/api/create", "{}").body);
}

RunResult runServer (const std::vector<std::string>& arguments)
{
    return runProgram ({ .program = builtProgram ("CorvaneMeetingServer"), .arguments = arguments });
}

TEST (ServerProgram, InvitesToItsOwnAddressAndPrintsNoSecret)
{
    const MeetingServer server;
    const auto host = createRoom (server);

    EXPECT_THAT (host["inviteUrl"].get<std::string>(), StartsWith (server.url() + "/#room="));
    EXPECT_EQ (host["iceServers"], json::array());
    EXPECT_EQ (post (server.url() + "/api/end", host.dump()).body, "{}");
    EXPECT_EQ (server.output().toStdString(), "Listening on " + server.url() + "\n");
}

TEST (ServerProgram, ServesHttpsUnderItsPublicAddress)
{
    const Certificate certificate;
    const ScopedVariable trust ("SSL_CERT_FILE", certificate.certificateFile());
    const MeetingServer server (
        { "--cert", certificate.certificateFile(), "--key", certificate.keyFile(), "--public-url", "https://m.test/" });

    EXPECT_THAT (server.url(), StartsWith ("https://"));
    const auto host = createRoom (server);
    const std::string link = host["inviteUrl"];
    EXPECT_THAT (link, StartsWith ("https://m.test/#room="));

    // The longest signal spans many TLS records, in and out.
    auto guest = json::parse (post (server.url() + "/api/join", invitationOf (host).dump()).body);
    auto signal = host;
    signal.update ({ { "to", guest["participant"] }, { "messageId", 1 } });
    signal["data"] = { { "type", "offer" }, { "sdp", std::string (65536, '\n') } };
    EXPECT_EQ (post (server.url() + "/api/signal", signal.dump()).status, 200);

    guest["after"] = 0;
    EXPECT_TRUE (json::parse (post (server.url() + "/api/poll", guest.dump()).body)["events"][0]["data"]
                 == signal["data"]);
}

TEST (ServerProgram, RefusesOversizedAndForeignRequestsHoweverTheyAreSent)
{
    const MeetingServer server;
    const auto create = server.url() + "/api/create";
    const auto oversized = "{}" + std::string (170'000, ' ');

    EXPECT_EQ (post (create, oversized).status, 413);
    EXPECT_EQ (post (create, std::string (1'000'000, ' ')).status, 413);
    EXPECT_EQ (post (create, "{}", "Content-Type: multipart/form-data; boundary=x").status, 400);
    EXPECT_EQ (post (create, "{").status, 400);
    EXPECT_EQ (post (server.url() + "/api/rooms", "{}").status, 404);
    EXPECT_EQ (platform::HttpClient().perform ({ .url = create }).status, 404);

    httplib::Client compressing (server.url());
    compressing.set_compress (true);
    const auto reply = compressing.Post ("/api/create", oversized, "application/json");
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->status, 413);

    EXPECT_EQ (post (create, "{}").status, 200);
}

TEST (ServerProgram, NeitherMultipliesNorCompressesAReply)
{
    const MeetingServer server;

    for (const auto* header : { "Range: bytes=0-,0-,0-", "Accept-Encoding: br, gzip" })
        EXPECT_THAT (post (server.url() + "/api/create", "{}", header).body, StartsWith ("{\"")) << header;
}

TEST (ServerProgram, DoesNotTakeTheBodyOfARefusedRequestForAnother)
{
    const MeetingServer server;
    juce::StreamingSocket socket;
    ASSERT_TRUE (socket.connect ("127.0.0.1", juce::URL (server.url()).getPort(), 30'000));

    const std::string hidden = "POST /api/create HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
    const auto request = "POST /x HTTP/1.1\r\nContent-Length: " + std::to_string (hidden.size()) + "\r\n\r\n" + hidden;
    socket.write (request.data(), (int) request.size());

    std::array<char, 4096> replies {};
    socket.read (replies.data(), (int) replies.size() - 1, true); // until the server hangs up
    EXPECT_THAT (replies.data(), AllOf (StartsWith ("HTTP/1.1 404"), Not (testing::HasSubstr ("token"))));
}

TEST (ServerProgram, HangsUpOnARequestThatNeverEnds)
{
    const MeetingServer server;
    const auto port = juce::URL (server.url()).getPort();

    // Too much, and too slowly.
    for (const auto& piece : { std::string (1 << 20, 'a'), std::string ("a") })
    {
        juce::StreamingSocket socket;
        ASSERT_TRUE (socket.connect ("127.0.0.1", port, 30'000));

        const auto send = [&] (const std::string& text)
        { return ::send (socket.getRawSocketHandle(), text.data(), text.size(), MSG_NOSIGNAL) > 0; };

        send ("POST /api/create HTTP/1.1\r\nEndless: ");
        size_t bytesSent = 0;

        // What the sockets' own buffers swallow before the server has seen any of it stays well below this.
        const auto isCutOff = [&] { return socket.waitUntilReady (true, 0) != 0 || ! send (piece); };
        EXPECT_TRUE (waitUntil ([&] { return isCutOff() || (bytesSent += piece.size()) > 64 << 20; }));
        EXPECT_LE (bytesSent, 64u << 20);
    }

    EXPECT_TRUE (createRoom (server).contains ("token"));
}

TEST (ServerProgram, OpenConnectionsDoNotStarveEachOther)
{
    const MeetingServer server;
    constexpr size_t roomCount = 4; // all that one address may create
    std::vector<json> credentials;

    for (size_t room = 0; room < roomCount; ++room)
    {
        const auto host = createRoom (server);
        const auto invitation = invitationOf (host);
        credentials.push_back (host);

        while (credentials.size() % 8 != 0)
            credentials.push_back (json::parse (post (server.url() + "/api/join", invitation.dump()).body));
    }

    std::atomic<size_t> answered = 0;
    std::vector<std::future<bool>> members;

    // Each keeps polling on its one connection until all have been answered, which a small pool would never allow.
    const auto member = [&] (json own)
    {
        platform::HttpClient client;
        own["after"] = 0;
        const auto poll = [&]
        { return client.perform ({ .url = server.url() + "/api/poll", .postBody = own.dump() }); };

        answered += poll().status == 200;
        return waitUntil ([&] { return poll().status == 200 && answered == credentials.size(); });
    };

    for (const auto& own : credentials)
        members.push_back (std::async (std::launch::async, member, own));

    for (auto& result : members)
        EXPECT_TRUE (result.get());
}

TEST (ServerProgram, ExplainsWhatItCannotStartWith)
{
    const MeetingServer first;
    const Certificate one, another;

    const std::tuple<std::vector<std::string>, int, const char*> cases[] {
        { { "--help" }, 0, "--turn-secret-file" },
        { { "--verbose" }, 2, "unknown option" },
        { { "--listen" }, 2, "needs a value" },
        { { "--listen", "127.0.0.1" }, 2, "HOST:PORT" },
        { { "--listen", "127.0.0.1:65536" }, 2, "HOST:PORT" },
        { { "--public-url", "https://m.test/path" }, 2, "without a path" },
        { { "--stun", "s.test:3478" }, 2, "stun:HOST" },
        { { "--stun", "stun:s.test:0" }, 2, "stun:HOST" },
        { { "--turn", "turn:t.test:65536" }, 2, "turn:HOST" },
        { { "--cert", one.certificateFile() }, 2, "go together" },
        { { "--turn", "turn:t.test" }, 2, "go together" },
        { { "--turn", "turn:t.test", "--turn-secret-file", "/dev/null" }, 1, "TURN secret" },
        { { "--cert", one.certificateFile(), "--key", another.keyFile() }, 1, "cannot use the certificate" },
        { { "--listen", first.url().substr (strlen ("http://")) }, 1, "cannot listen" },
    };

    for (const auto& [arguments, exitCode, text] : cases)
    {
        const auto result = runServer (arguments);
        EXPECT_EQ (result.exitCode, exitCode) << result.output;
        EXPECT_THAT (result.output.toStdString(), testing::HasSubstr (text));
    }
}
} // namespace
} // namespace corvane::test
