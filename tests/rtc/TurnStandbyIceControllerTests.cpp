/*
 * Runs the controller on real libwebrtc connections over ports that send nothing, with a clock
 * moved by hand, to check when it leaves a silent UDP relay for a TCP one, which pair it pings and
 * which it prunes. The fixture stands in for the transport: it updates the pairs' states, hands
 * them their answers, asks whether to switch and then whom to ping. Tests either let that loop run
 * or make single calls at exact times.
 */
#include "rtc/TurnStandbyIceController.h"

#include <p2p/base/basic_packet_socket_factory.h>
#include <p2p/base/port.h>
#include <rtc_base/thread.h>
#include <rtc_base/time_utils.h>

#include <gmock/gmock.h>

namespace corvane
{
namespace
{
using cricket::Connection;
using testing::Contains;
using testing::Not;

constexpr auto stateChange = cricket::IceSwitchReason::CONNECT_STATE_CHANGE;

// Replaces the clock of the whole process while it lives, so only one may exist at a time and it
// must outlive whatever reads the time.
struct ManualClock final : rtc::ClockInterface
{
    ManualClock() { rtc::SetClockForTesting (this); }
    ~ManualClock() override { rtc::SetClockForTesting (nullptr); }
    int64_t TimeNanos() const override { return ms * 1'000'000; }

    int64_t ms = 100'000;
};

/** A TURN allocation that sends nothing. Its connections are libwebrtc's own, with all their state. */
struct RelayPort final : cricket::Port
{
    RelayPort (rtc::PacketSocketFactory& sockets, const rtc::Network& network, const char* protocol,
               uint32_t preference)
        : Port (rtc::Thread::Current(), cricket::RELAY_PORT_TYPE, &sockets, &network, "user", "password")
    {
        const rtc::SocketAddress address ("192.0.2.1", (int) (5000 + preference));
        AddAddress (address, address, address, "udp", protocol, "", Type(), preference, 0, "", true);
        SetIceRole (cricket::ICEROLE_CONTROLLING);
    }

    Connection* CreateConnection (const cricket::Candidate& remote, CandidateOrigin) override
    {
        auto* connection = new cricket::ProxyConnection (NewWeakPtr(), 0, remote);
        // The port now owns the connection, so the fixture's plain pointers stay valid until the
        // port destroys it.
        AddOrReplaceConnection (connection);
        return connection;
    }

    int SendTo (const void*, size_t size, const rtc::SocketAddress&, const rtc::PacketOptions&, bool) override
    {
        // Reports every byte as sent, so that a ping never looks like a failed send.
        return (int) size;
    }

    bool SupportsProtocol (absl::string_view) const override { return true; }
    void PrepareAddress() override {}
    int SetOption (rtc::Socket::Option, int) override { return 0; }
    int GetOption (rtc::Socket::Option, int*) override { return 0; }
    int GetError() override { return 0; }
    cricket::ProtocolType GetProtocol() const override { return cricket::PROTO_UDP; }
    void OnSentPacket (rtc::AsyncPacketSocket*, const rtc::SentPacket&) override {}
};

/** Plays the ICE transport's part, with the timing that a peer connection is given. */
struct TurnStandbyTest : testing::Test
{
    TurnStandbyTest()
    {
        cricket::IceConfig config;
        config.receiving_timeout = 700;
        config.backup_connection_ping_interval = 750;
        config.stable_writable_connection_ping_interval = 500;
        controller.SetIceConfig (config);
    }

    // Returns a pair that has already had one ping answered. The clock moves on a millisecond
    // between the two, so no two pairs share their ping time.
    Connection* addPair (RelayPort& port, int remotePort, const char* remoteType = cricket::RELAY_PORT_TYPE)
    {
        const cricket::Candidate remote (1, "udp", { "192.0.2.2", remotePort }, 1000, "peer", "word", remoteType, 0,
                                         "");
        auto* pair = port.CreateConnection (remote, cricket::Port::ORIGIN_MESSAGE);
        pair->set_receiving_timeout (700);
        pair->SetIceFieldTrials (&trials);
        controller.AddConnection (pair);
        pairs.push_back (pair);

        pair->Ping (clock.ms++);
        pair->ReceivedPingResponse (roundTripMs, "");
        return pair;
    }

    void advance (int milliseconds)
    {
        clock.ms += milliseconds;

        // A pair notices that it has gone silent only when UpdateState runs; moving the clock
        // alone changes nothing.
        for (auto* pair : pairs)
            pair->UpdateState (clock.ms);
    }

    /** Pings and switches as the controller says, a millisecond at a time, until it leaves the selected pair. */
    const Connection* run (int milliseconds, const std::set<const Connection*>& working)
    {
        for (int i = 0; i < milliseconds; ++i)
        {
            advance (1);

            // The answer comes when exactly 40 ms have passed since the last ping, which works
            // only because the loop moves a single millisecond at a time.
            for (auto* pair : pairs)
                if (working.contains (pair) && clock.ms == pair->last_ping_sent() + roundTripMs)
                    pair->ReceivedPingResponse (roundTripMs, "");

            if (working.contains (udp))
                udp->ReceivedPing(); // stands for the stream of media

            // Asked after the answers are in and before the next ping, so a decision always rests
            // on the newest state. An empty optional means staying with the selected pair.
            if (const auto result = controller.SortAndSwitchConnection (stateChange); result.connection)
                return *result.connection;

            if (clock.ms >= nextPingMs)
                ping();
        }

        return nullptr;
    }

    void ping()
    {
        const auto result = controller.SelectConnectionToPing (lastPingMs);
        nextPingMs = clock.ms + result.recheck_delay_ms;

        if (result.connection)
        {
            // The controller hands out const pointers, but pinging changes the connection. The
            // controller learns of the ping only through the call that follows.
            const_cast<Connection*> (*result.connection)->Ping (lastPingMs = clock.ms);
            controller.MarkConnectionPinged (*result.connection);
        }
    }

    static constexpr int roundTripMs = 40;

    // The order of the members matters: the clock comes first so that everything after it sees the
    // manual time, and the two pairs come after the controller and the list, because addPair uses
    // both while they are being initialised.
    ManualClock clock;
    rtc::AutoThread thread;
    rtc::BasicPacketSocketFactory sockets { thread.socketserver() };
    const rtc::Network network { "eth0", "", rtc::IPAddress (INADDR_ANY), 0 };
    const cricket::IceFieldTrials trials;
    RelayPort udpPort { sockets, network, "udp", 2 }, tcpPort { sockets, network, "tcp", 1 };

    TurnStandbyIceController controller { { [] { return cricket::IceTransportState::STATE_COMPLETED; },
                                            [] { return cricket::ICEROLE_CONTROLLING; },
                                            [] (const Connection*) { return false; }, &trials } };
    std::vector<Connection*> pairs;
    Connection* const udp = addPair (udpPort, 1);
    Connection* const tcp = addPair (tcpPort, 1);
    int64_t nextPingMs = 0, lastPingMs = 0;
};

TEST_F (TurnStandbyTest, LeavesADeadUdpRelayWithinAQuarterSecondOfNoticingWheneverItDies)
{
    // Twenty offsets from 0 to 950 ms move the relay's death across the ping schedule, so the
    // limit holds wherever it falls.
    for (int phaseMs = 0; phaseMs < 1000; phaseMs += 50)
    {
        SCOPED_TRACE (phaseMs);
        udp->Ping (clock.ms++);
        udp->ReceivedPingResponse (roundTripMs, "");
        // run() returns the pair to switch to without selecting it, so udp is still selected from
        // the round before. Going through nullptr makes this a new selection.
        controller.SetSelectedConnection (nullptr);
        controller.SetSelectedConnection (udp);

        ASSERT_EQ (run (5000 + phaseMs, { udp, tcp }), nullptr) << "a healthy relay is kept";

        // libwebrtc alone would wait a whole second after noticing.
        EXPECT_EQ (run (1500, { tcp }), tcp);
        EXPECT_FALSE (udp->receiving());
        EXPECT_LE (clock.ms - udp->receiving_unchanged_since(), 250);
    }
}

TEST_F (TurnStandbyTest, ProbesTheStandbyOnceShortlyBeforeTheTimeout)
{
    controller.SetSelectedConnection (udp);
    udp->ReceivedPing();
    advance (1);
    udp->Ping (clock.ms);
    const auto pick = [this] { return controller.SelectConnectionToPing (clock.ms); }; // no routine ping is due

    // The relay was last heard 490 ms ago. The probe is due at 500 ms, 200 ms before the timeout,
    // and the 11 ms recheck lands just after that.
    advance (489);
    EXPECT_FALSE (pick().connection);
    EXPECT_EQ (pick().recheck_delay_ms, 11);

    advance (10);
    EXPECT_EQ (pick().connection, tcp);
    EXPECT_FALSE (pick().connection);

    // Its answer removes the last doubt, so there is no switching delay.
    tcp->Ping (clock.ms);
    advance (roundTripMs);
    tcp->ReceivedPingResponse (roundTripMs, "");
    // The probe left at 500 ms and was answered at 540 ms; 161 ms more make 701, just past the
    // timeout of 700.
    advance (200 - roundTripMs + 1);
    EXPECT_EQ (controller.SortAndSwitchConnection (stateChange).connection, tcp);
}

TEST_F (TurnStandbyTest, WaitsAQuarterSecondForAStandbyThatAnsweredAWhileAgo)
{
    controller.SetSelectedConnection (udp);
    advance (300);
    udp->Ping (clock.ms);
    tcp->ReceivedPingResponse (roundTripMs, "");
    advance (400);
    ASSERT_FALSE (udp->receiving());
    // Of the quarter second after the silence was noticed 100 ms have passed, so 150 remain, and
    // one more takes the recheck past the limit. The standby's answer was already 400 ms old when
    // the silence was noticed.
    advance (100);

    const auto first = controller.ShouldSwitchConnection (stateChange, tcp);
    EXPECT_FALSE (first.connection);
    ASSERT_TRUE (first.recheck_event);
    EXPECT_EQ (first.recheck_event->recheck_delay_ms, 151);
    EXPECT_FALSE (controller.ShouldSwitchConnection (stateChange, tcp).recheck_event) << "one is already pending";

    advance (151);
    EXPECT_EQ (controller.ShouldSwitchConnection (stateChange, tcp).connection, tcp);
}

TEST_F (TurnStandbyTest, KeepsTwoStandbysUntilOneHasTakenOverForGood)
{
    auto* const toHost = addPair (tcpPort, 2, cricket::LOCAL_PORT_TYPE);
    auto* const second = addPair (tcpPort, 3);
    auto* const third = addPair (tcpPort, 4);

    const auto prunedWith = [this] (const Connection* selected)
    {
        controller.SetSelectedConnection (selected);
        return controller.PruneConnections();
    };

    // Of the four TCP pairs the two oldest between relays stay; the one to a host candidate and
    // the third relay go.
    EXPECT_THAT (prunedWith (udp), testing::UnorderedElementsAre (toHost, third));
    EXPECT_THAT (prunedWith (tcp), Not (Contains (second))) << "the UDP relay was only a step in connecting";

    controller.SetSelectedConnection (udp);
    // Only the time for which UDP was selected differs from the step above. The clock is moved
    // without UpdateState, so no pair changes its state.
    clock.ms += 1500;
    EXPECT_THAT (prunedWith (tcp), Contains (second));
}

TEST_F (TurnStandbyTest, ForgetsADestroyedSelection)
{
    controller.SetSelectedConnection (udp);
    // Must come before the port frees the connection. The pair also has to leave the list, since
    // advance() calls into each entry; run() merely compares the old pointer.
    controller.OnConnectionDestroyed (udp);
    std::erase (pairs, udp);
    udpPort.DestroyConnection (udp);
    controller.SetSelectedConnection (nullptr);

    EXPECT_EQ (run (10, { tcp }), tcp);
}
} // namespace
} // namespace corvane
