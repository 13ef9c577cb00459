#include "server/MeetingService.h"
#include "support/AddressedClient.h"
#include "support/MeetingServer.h"
#include "support/PrivateNetwork.h"
#include "support/Wait.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace corvane::test
{
namespace
{
using nlohmann::json;
using Clock = std::chrono::steady_clock;

const bool hasPrivateNetwork = enterPrivateNetwork();

constexpr auto serverAddress = "10.77.0.1";
constexpr auto roomsPerAddress = server::MeetingService::maxRoomsPerOrigin;

/** One address of strangers. It takes every connection that it is let, and holds it silently or sends its request a
    byte at a time; and it creates rooms as fast as it is let, and keeps them by polling. */
class Stranger
{
public:
    explicit Stranger (AddressedClient from) : client (std::move (from)) {}

    size_t roomsHeld() const { return rooms; }
    bool wasTurnedAway() const { return turnedAway; }

    void start()
    {
        threads.emplace_back ([this] (std::stop_token stop) { holdConnections (stop); });
        threads.emplace_back ([this] (std::stop_token stop) { holdRooms (stop); });
    }

private:
    struct Held
    {
        platform::Descriptor connection;
        Clock::time_point opened;
    };

    void holdConnections (const std::stop_token& stop)
    {
        std::vector<Held> held;
        const auto head = requestHead ("/api/create", 2) + "Endless: ";

        while (! stop.stop_requested())
        {
            const auto now = Clock::now();

            // The server closes a connection that it refuses at once, and any other one only at its deadline.
            std::erase_if (held,
                           [&] (const Held& one)
                           {
                               const auto isGone = hasHungUp (one.connection.get());
                               turnedAway = turnedAway || (isGone && now - one.opened < 1s);
                               return isGone;
                           });

            for (size_t i = 0; i < held.size(); i += 2)
                sendAll (held[i].connection.get(), "a");

            for (int more = 0; more < 4; ++more)
                if (auto connection = client.connect(); connection && sendAll (connection.get(), head))
                    held.push_back ({ std::move (connection), Clock::now() });

            std::this_thread::sleep_for (50ms);
        }
    }

    void holdRooms (const std::stop_token& stop)
    {
        std::vector<json> hosts;

        while (! stop.stop_requested())
        {
            if (hosts.size() < roomsPerAddress + 1)
                if (const auto reply = client.post ("/api/create", "{}"); reply.status == 200)
                    hosts.push_back (json::parse (reply.body));

            // A poll that finds no connection free is tried again; a room that is gone is given up.
            std::erase_if (hosts,
                           [this] (json& host)
                           {
                               host["after"] = 0;
                               const auto reply = client.post ("/api/poll", host.dump());
                               return reply.status == 404
                                      || (reply.status == 200
                                          && reply.body.find ("\"ended\":true") != std::string::npos);
                           });

            rooms = hosts.size();
        }
    }

    const AddressedClient client;
    std::atomic<size_t> rooms = 0;
    std::atomic<bool> turnedAway = false;
    std::vector<std::jthread> threads;
};

/** A member of a meeting, as a client would be: no request of it may take longer than a client waits. */
struct Member
{
    json post (const std::string& path, const json& body) const
    {
        const auto reply = client.post (path, body.dump());
        EXPECT_EQ (reply.status, 200) << path << " from " << client.address();
        return reply.status == 200 ? json::parse (reply.body) : json::object();
    }

    void signal (const Member& to, int messageId, const std::string& sdp) const
    {
        auto body = credentials;
        body.update ({ { "to", to.credentials["participant"] },
                       { "messageId", messageId },
                       { "data", { { "type", "offer" }, { "sdp", sdp } } } });
        post ("/api/signal", body);
    }

    /** The payloads of the signals that it hears from that member, within one poll. */
    std::vector<std::string> hear (const Member& from)
    {
        auto body = credentials;
        body["after"] = lastEvent;
        std::vector<std::string> heard;

        for (const auto& event : post ("/api/poll", body).value ("events", json::array()))
        {
            lastEvent = event["sequence"];

            if (event["type"] == "signal" && event["peer"] == from.credentials["participant"])
                heard.push_back (event["data"]["sdp"]);
        }

        return heard;
    }

    AddressedClient client;
    json credentials;
    int64_t lastEvent = 0;
};

TEST (Strangers, FromTenAddressesLeaveAnEleventhItsMeeting)
{
    if (! hasPrivateNetwork)
        GTEST_SKIP() << "no network namespace";

    std::vector<std::string> addresses { serverAddress, "10.77.0.100" };

    for (int i = 11; i <= 20; ++i)
        addresses.push_back ("10.77.0." + std::to_string (i));

    const NetworkInterface interface (addresses);
    const MeetingServer server ({ "--listen", serverAddress + std::string (":0") });
    const auto port = juce::URL (server.url()).getPort();

    std::vector<std::unique_ptr<Stranger>> strangers;

    for (size_t i = 2; i < addresses.size(); ++i)
        strangers.push_back (std::make_unique<Stranger> (AddressedClient (addresses[i], serverAddress, port)));

    for (auto& stranger : strangers)
        stranger->start();

    const auto haveTakenAllTheyMay = [&]
    {
        return std::ranges::all_of (strangers, [] (const auto& s)
                                    { return s->roomsHeld() == roomsPerAddress && s->wasTurnedAway(); });
    };
    ASSERT_TRUE (waitUntil (haveTakenAllTheyMay));

    const AddressedClient eleventh (addresses[1], serverAddress, port);
    Member host { eleventh, {} }, guest { eleventh, {} };
    host.credentials = host.post ("/api/create", json::object());
    ASSERT_TRUE (host.credentials.contains ("token"));

    guest.credentials = guest.post ("/api/join", invitationOf (host.credentials));
    ASSERT_TRUE (guest.credentials.contains ("token"));

    // Several times over, while the strangers' connections come and go.
    for (int round = 1; round <= 5; ++round)
    {
        const auto offer = "v=0\r\no=- " + std::to_string (round) + "\r\n";
        host.signal (guest, round, offer);
        EXPECT_THAT (guest.hear (host), testing::ElementsAre (offer));

        guest.signal (host, round, offer);
        EXPECT_THAT (host.hear (guest), testing::ElementsAre (offer));
    }

    EXPECT_TRUE (haveTakenAllTheyMay());
}
} // namespace
} // namespace corvane::test
