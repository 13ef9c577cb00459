/*
 * Joins two dcSCTP sockets in memory, queueing what each sends until the test carries it across,
 * to see which lost messages are sent again. No timer fires, so a loss is noticed only through the
 * acknowledgements of later packets. The other tests read back the timeouts a socket really uses
 * and start a transport with unusual message sizes.
 */
#include "rtc/MusicSctpSocket.h"
#include "rtc/MusicSctpTransportFactory.h"

#include <net/dcsctp/timer/fake_timeout.h>
#include <rtc_base/thread.h>

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using namespace dcsctp;

/** One end of an association whose packets the test moves by hand. Its clock stands still. */
struct Endpoint final : DcSctpSocketCallbacks
{
    explicit Endpoint (const DcSctpOptions& options = {})
        : socket (MusicSctpSocketFactory().Create ("", *this, nullptr, options))
    {
    }

    void deliverTo (Endpoint& other)
    {
        for (const auto& packet : std::exchange (outgoing, {}))
            other.socket->ReceivePacket (packet);
    }

    void SendPacket (rtc::ArrayView<const uint8_t> data) override { outgoing.emplace_back (data.begin(), data.end()); }
    std::unique_ptr<Timeout> CreateTimeout() override { return timeouts.CreateTimeout(); }
    TimeMs TimeMillis() override { return now; }
    // The fixed midpoint makes runs repeatable, and halving before adding keeps the sum within 32
    // bits.
    uint32_t GetRandomInt (uint32_t low, uint32_t high) override { return low / 2 + high / 2; }
    void OnMessageReceived (DcSctpMessage message) override { received.insert (message.payload()[0]); }
    void OnError (ErrorKind, absl::string_view) override {}
    void OnAborted (ErrorKind, absl::string_view) override {}
    void OnConnected() override {}
    void OnClosed() override {}
    void OnConnectionRestarted() override {}
    void OnStreamsResetFailed (rtc::ArrayView<const StreamID>, absl::string_view) override {}
    void OnStreamsResetPerformed (rtc::ArrayView<const StreamID>) override {}
    void OnIncomingStreamsReset (rtc::ArrayView<const StreamID>) override {}

    const TimeMs now { 0 };
    FakeTimeoutManager timeouts { [this] { return now; } };
    std::vector<std::vector<uint8_t>> outgoing;
    std::set<uint8_t> received;
    // Must stay last: it is created with this object as its callbacks, so the members they use
    // have to exist before it and outlive it.
    std::unique_ptr<DcSctpSocketInterface> socket;
};

/** Loses the message's packet, then sends enough behind it that the loss is noticed at once. */
bool arrivesDespiteLoss (const SendOptions& options)
{
    Endpoint sender, receiver;

    const auto exchange = [&]
    {
        // The handshake is INIT, INIT-ACK, COOKIE-ECHO and COOKIE-ACK, which takes two rounds; the
        // third is to spare.
        for (int round = 0; round < 3; ++round)
        {
            sender.deliverTo (receiver);
            receiver.deliverTo (sender);
        }
    };

    sender.socket->Connect();
    exchange();
    sender.socket->Send ({ StreamID (1), PPID (53), { 1 } }, options);
    // Exactly one packet shows that the exchange left nothing behind, so that this message alone
    // is lost.
    EXPECT_EQ (std::exchange (sender.outgoing, {}).size(), 1u);

    // SCTP resends a chunk once three acknowledgements have reported it missing, which five later
    // messages more than provide.
    for (int i = 0; i < 5; ++i)
    {
        sender.socket->Send ({ StreamID (2), PPID (53), { 2 } }, {});
        exchange();
    }

    // Shows that the association still works, so that a missing 1 means it was not resent.
    EXPECT_TRUE (receiver.received.contains (2));
    return receiver.received.contains (1);
}

TEST (MusicSctp, RetransmitsEverythingButLiveMessages)
{
    const IsUnordered unordered (true);

    // The clock stands at 0, so no lifetime runs out and expiry cannot explain a loss. Only this
    // combination is given up: unordered, 150 ms and no retransmission limit of its own. The cases
    // below each depart from it.
    EXPECT_FALSE (arrivesDespiteLoss ({ .unordered = unordered, .lifetime = DurationMs (150) }));
    EXPECT_TRUE (arrivesDespiteLoss ({ .unordered = unordered, .lifetime = DurationMs (151) }));
    EXPECT_TRUE (
        arrivesDespiteLoss ({ .unordered = unordered, .lifetime = DurationMs (150), .max_retransmissions = 2 }));
    EXPECT_TRUE (arrivesDespiteLoss ({ .unordered = unordered }));
    EXPECT_TRUE (arrivesDespiteLoss ({ .lifetime = DurationMs (150) }));
    EXPECT_TRUE (arrivesDespiteLoss ({}));
}

TEST (MusicSctp, CapsTheRetransmissionTimeout)
{
    using Timeouts = std::array<int, 3>; // minimum, initial, maximum

    // A maximum of 60000 is cut to 3000, while 2000 is kept and pulls the initial 2500 down with
    // it. A minimum of 5000 becomes 3000 and lifts the initial 500 to the same value.
    const std::pair<Timeouts, Timeouts> cases[] { { { 400, 500, 60000 }, { 400, 500, 3000 } },
                                                  { { 400, 2500, 2000 }, { 400, 2000, 2000 } },
                                                  { { 5000, 500, 60000 }, { 3000, 3000, 3000 } } };

    for (const auto& [asked, expected] : cases)
    {
        DcSctpOptions options;
        options.rto_min = DurationMs (asked[0]);
        options.rto_initial = DurationMs (asked[1]);
        options.rto_max = DurationMs (asked[2]);

        const auto used = Endpoint (options).socket->options();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ ((Timeouts { *used.rto_min, *used.rto_initial, *used.rto_max }), expected);
    }
}

// The size comes straight from the peer's session description.
TEST (MusicSctp, StartsWithAnyMessageSizeThatAPeerNames)
{
    rtc::AutoThread network;

    for (const auto size : { -1, 0, 65536 })
        EXPECT_TRUE (MusicSctpTransportFactory (&network).CreateSctpTransport (nullptr)->Start (5000, 5000, size))
            << size;
}
} // namespace
} // namespace corvane
