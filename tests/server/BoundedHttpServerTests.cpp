/*
 * Runs the server on loopback inside the test process and talks to it through raw sockets, to
 * check that broken, partial and reset requests leave it serving and that connections are limited
 * both per address and in total. A refused connection is one that closes without a single byte.
 * The client chooses its source address, which lets one machine act as many visitors, and a storm
 * of signals interrupts the server's waits meanwhile.
 */
#include "server/ApiRoutes.h"
#include "server/BoundedHttpServer.h"
#include "support/AddressedClient.h"
#include "support/PrivateNetwork.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

#include <sys/socket.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace corvane::test
{
namespace
{
using server::BoundedHttpServer;
using testing::StartsWith;

// Set before main runs, and so before any test has started a thread. The tests that need the
// network skip themselves if it failed.
const bool hasPrivateNetwork = enterPrivateNetwork();

/** The server as the program runs it, in this process, on 127.0.0.1. */
struct InProcessServer
{
    InProcessServer()
    {
        addApiRoutes (http, service);
        serving = std::jthread ([this] { http.serve(); });
    }

    // Without stop() the thread's destructor would wait for serve() for good. The thread is
    // declared last, so it is joined before the server and service it uses are destroyed.
    ~InProcessServer() { http.stop(); }

    AddressedClient from (const std::string& address) const { return { address, "127.0.0.1", http.port() }; }

    server::MeetingService service { "https://meet.test", {} };
    BoundedHttpServer http { {} };
    std::jthread serving;
};

/** Whatever has come, once the other end has hung up or reset. */
std::string readToEnd (int socket)
{
    std::string received;

    for (std::array<char, 4096> piece {};;)
    {
        const auto count = ::recv (socket, piece.data(), piece.size(), 0);

        // Zero is an orderly close and a negative count an error such as a reset. An interrupted
        // call needs no retry, because Interruptions spares the thread that made it, which is the
        // one reading here.
        if (count <= 0)
            return received;

        received.append (piece.data(), (size_t) count);
    }
}

/** Signals, many times a millisecond, for every thread of the process but the one that makes it, as a fuzzer's timer
    interrupts whatever its threads wait for. */
class Interruptions
{
public:
    Interruptions()
    {
        // The empty braces zero sa_flags, so SA_RESTART is off and a blocking call that is
        // interrupted can fail with EINTR instead of resuming unseen.
        struct sigaction action
        {
        };
        action.sa_handler = [] (int) {};
        sigaction (SIGALRM, &action, &previous);

        storm = std::jthread (
            [spared = gettid()] (std::stop_token stop)
            {
                while (! stop.stop_requested())
                {
                    // Lists the threads anew on each pass, since the server's come and go. One
                    // that ends in between only makes tgkill fail, which is ignored.
                    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
                        if (const auto thread = std::stoi (task.path().filename());
                            thread != spared && thread != gettid())
                            tgkill (getpid(), thread, SIGALRM);

                    std::this_thread::sleep_for (std::chrono::microseconds (100));
                }
            });
    }

    ~Interruptions()
    {
        // Assigning an empty jthread stops and joins the old one. That must come first: by default
        // SIGALRM ends the process, so a late signal after the restoration could kill it.
        storm = {};
        sigaction (SIGALRM, &previous, nullptr);
    }

private:
    struct sigaction previous
    {
    };
    std::jthread storm;
};

TEST (BoundedHttpServer, RationsAnIpv4AddressAloneAndAnIpv6OneByItsNetwork)
{
    // Two IPv6 addresses with the same first 64 bits share an origin, as those in 2001:db8:1:2 do,
    // while 2001:db8:1:3 is another. IPv4 addresses, mapped ones too, stay whole, and text that is
    // no address is returned as it is.
    const std::pair<const char*, const char*> cases[] {
        { "192.0.2.7", "192.0.2.7" },
        { "127.0.0.1", "127.0.0.1" },
        { "::ffff:192.0.2.7", "::ffff:192.0.2.7" },
        { "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64" },
        { "2001:db8:1:2::9", "2001:db8:1:2::/64" },
        { "2001:db8:1:3::9", "2001:db8:1:3::/64" },
        { "::1", "::/64" },
        { "unknown", "unknown" },
    };

    for (const auto& [address, origin] : cases)
        EXPECT_EQ (server::originOf (address), origin) << address;
}

TEST (BoundedHttpServer, AnswersThroughAllThatAFuzzerSendsAndStillServes)
{
    if (! hasPrivateNetwork)
        GTEST_SKIP() << "no network namespace";

    const InProcessServer server;
    // Declared after the server, so the signals end before the server is stopped.
    const Interruptions interruptions;

    // The lengths are exact: this body has 22 bytes, and the chunk below has 52, written as
    // hexadecimal 34.
    const std::string join = requestHead ("/api/join", 22) + "\r\n{\"room\":\"a\",\"key\":\"b\"}";
    const std::string chunkedPoll =
        "POST /api/poll HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
        "34\r\n{\"room\":\"a\",\"participant\":\"b\",\"token\":\"c\",\"after\":0}\r\n0\r\n\r\n";

    // Each is sent in two pieces, so that the server waits for the second. Every whole request is for a room that
    // does not exist, and one that was cut short would be answered as malformed.
    const struct
    {
        std::string first, second;
        bool isAnswered;
        bool resets = false;
    } kinds[] {
        { join.substr (0, 20), join.substr (20), true },
        { chunkedPoll.substr (0, 60), chunkedPoll.substr (60), true },
        { "GET / HTTP/1.1\r\nRange: bytes=0-1,3-\r\n", "Accept-Encoding: gzip\r\n\r\n", true },
        { join, join, true },
        { std::string ("\x16\x03\x01\x00\xff", 5), std::string (300, '\0'), false },
        { requestHead ("/api/join", 100), "\r\n{\"room\":", false },
        { "POST /api/create HTTP/1.1\r\nEndless: ", "aaaa", false },
        { join, join, false, true },
    };

    const auto client = server.from ("127.0.0.1");

    for (int round = 0; round < 150; ++round)
        for (const auto& kind : kinds)
        {
            auto connection = client.connect();
            ASSERT_TRUE (connection) << "round " << round;

            sendAll (connection.get(), kind.first);
            // Gives the server time to take up the first piece, so that it really has to wait for
            // the second.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
            sendAll (connection.get(), kind.second);

            if (kind.resets)
            {
                // Lingering for zero seconds makes closing the socket send a reset instead of an
                // orderly end.
                const linger abort { 1, 0 };
                setsockopt (connection.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                continue;
            }

            // Ends the input but leaves the reply readable, so a request cut short is seen as
            // finished and not merely slow.
            shutdown (connection.get(), SHUT_WR);
            const auto reply = readToEnd (connection.get());

            // For the other kinds the check is that readToEnd returned at all, which takes the
            // server to hang up.
            if (kind.isAnswered)
                ASSERT_THAT (reply, StartsWith ("HTTP/1.1 404")) << "round " << round << ": " << kind.first;
        }

    // Uses another address, so connections still counted against the first cannot affect the
    // answer.
    EXPECT_EQ (server.from ("127.0.0.2").post ("/api/create", "{}").status, 200);
}

TEST (BoundedHttpServer, RefusesAtOnceWhatNoAddressMayHaveAndWhatItCannotTake)
{
    if (! hasPrivateNetwork)
        GTEST_SKIP() << "no network namespace";

    const InProcessServer server;
    std::vector<platform::Descriptor> held;

    // Loopback is an address like any other, and a request sent in full is still turned away.
    const auto isRefused = [&] (const std::string& address)
    {
        auto connection = server.from (address).connect();
        sendAll (connection.get(), requestHead ("/api/create", 2) + "\r\n{}");
        return readToEnd (connection.get()).empty();
    };

    const auto hold = [&] (const std::string& address, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            held.push_back (server.from (address).connect());
    };

    const auto noneHeldWasClosed = [&]
    { return std::ranges::none_of (held, [] (auto& c) { return hasHungUp (c.get()); }); };

    // Fills one address to its limit; the next attempt from it fails while a second address is
    // still served, so the limit is not the total.
    hold ("127.0.0.1", BoundedHttpServer::maxConnectionsPerOrigin);
    EXPECT_TRUE (isRefused ("127.0.0.1"));
    EXPECT_EQ (server.from ("127.0.0.2").post ("/api/create", "{}").status, 200);

    constexpr auto addressesToFill = BoundedHttpServer::maxConnections / BoundedHttpServer::maxConnectionsPerOrigin;
    static_assert (addressesToFill == 16);

    for (size_t i = 2; i <= addressesToFill; ++i)
        hold ("127.0.0." + std::to_string (i), BoundedHttpServer::maxConnectionsPerOrigin);

    EXPECT_TRUE (isRefused ("127.0.1.1"));
    EXPECT_TRUE (noneHeldWasClosed()) << "the server closed what it held before it refused";

    // Those who hold without asking are let go, and then everyone is served again.
    EXPECT_TRUE (waitUntil ([&] { return std::ranges::all_of (held, [] (auto& c) { return hasHungUp (c.get()); }); }));
    held.clear();
    // The total is still being worked down as connections close, so the first attempts may be
    // turned away.
    EXPECT_TRUE (waitUntil ([&] { return server.from ("127.0.1.1").post ("/api/create", "{}").status == 200; }));
}
} // namespace
} // namespace corvane::test
