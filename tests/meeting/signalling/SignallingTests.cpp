/*
 * Checks how outgoing signals are ordered and numbered, how long a meeting lease lasts, and how
 * the signalling loop acts on scripted HTTP answers. The outbox and the lease are tested alone,
 * without a server. For the loop, a fixture scripts the answers first and queues signals through
 * the client; run() then blocks until the meeting ends. What the listener was told is in notes,
 * and what was posted is read back from the server.
 */
#include "core/Json.h"
#include "core/Text.h"
#include "meeting/ScriptedServer.h"
#include "meeting/signalling/SignallingLoop.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

#include <future>

namespace corvane::test
{
namespace
{

using testing::ElementsAre;

juce::var payload (const char* type)
{
    return makeJsonObject ({ { "type", type } });
}

// Numbers are given when an entry is handed out, not when it is queued: the answer, queued fourth,
// gets 2, while "first", queued second, gets 4.
TEST (SignalOutbox, DescriptionsOvertakeOnlyCandidatesThatHaveNotLeft)
{
    SignalOutbox outbox;

    for (const auto* to : { "posted", "first", "second" })
        outbox.enqueueSignalMessage (to, payload ("candidate"));

    outbox.nextToPost();
    outbox.enqueueSignalMessage ("answered", payload ("answer"));
    outbox.enqueueSignalMessage ("offered", payload ("offer"));

    std::vector<std::string> order;

    while (const auto entry = outbox.nextToPost())
    {
        order.push_back (std::to_string (entry->messageId) + " " + entry->to);
        // An entry comes back from nextToPost() until it is acknowledged, so "posted" shows up
        // again as number 1. Without this line the loop would not end.
        outbox.acknowledge (entry->messageId);
    }

    EXPECT_THAT (order, ElementsAre ("1 posted", "2 answered", "3 offered", "4 first", "5 second"));
}

TEST (SignalOutbox, IsBoundedAndALateAcknowledgementRemovesNothingElse)
{
    SignalOutbox outbox;

    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (outbox.enqueueSignalMessage (i == 1 ? "kept" : "failed", payload ("candidate")));

    EXPECT_FALSE (outbox.enqueueSignalMessage ("kept", payload ("offer")));

    const auto inFlight = outbox.nextToPost();
    outbox.eraseQueuedSignals ("failed");
    // The message in flight was erased with the others to "failed". Its acknowledgement now
    // matches nothing and must not take "kept", the next entry, instead.
    outbox.acknowledge (inFlight->messageId);
    EXPECT_EQ (outbox.nextToPost().value().to, "kept");
}

TEST (MeetingLease, IsLimitedAndOnlyATimelyPollRenewsIt)
{
    MeetingAudioBridge bridge;
    const auto start = steadyNowNs();
    // The requested 1e300 ms is cut to 15 seconds; as a nanosecond count it would not even fit 64
    // bits.
    MeetingLease lease (bridge, start, 1e300, [] {});
    EXPECT_EQ (bridge.leaseDeadlineNs, start + 15'000'000'000);

    lease.pollStarted();
    lease.renew (0);
    EXPECT_EQ (bridge.leaseDeadlineNs, start + 15'000'000'000);

    lease.renew (15000);
    EXPECT_GT (bridge.leaseDeadlineNs, start + 15'000'000'000);
}

TEST (MeetingLease, WatchdogGivesAPollInFlightItsTime)
{
    MeetingAudioBridge bridge;
    std::atomic<std::int64_t> expiredAtNs { 0 };
    MeetingLease lease (bridge, steadyNowNs(), 15000, [&] { expiredAtNs = steadyNowNs(); });

    const auto pollStart = steadyNowNs();
    lease.pollStarted();
    // Puts the deadline in the past by hand. The lease is lost at once, yet the callback must hold
    // off until 4 seconds after the poll began.
    bridge.leaseDeadlineNs = pollStart;
    EXPECT_FALSE (lease.holds());

    ASSERT_TRUE (waitUntil ([&] { return expiredAtNs != 0; }));
    EXPECT_GE (expiredAtNs - pollStart, 4'000'000'000);
}

/** The loop against a scripted server, with a listener that only takes notes. */
struct Signalling : testing::Test
{
    Signalling() { client.open (server.url()); }

    MeetingEnd run (int leaseMs = 15000, SteadyClock::duration iceRefreshInterval = 30min)
    {
        MeetingLease lease (bridge, steadyNowNs(), leaseMs, [this] { client.stop(); });

        const SignallingLoop::Listener listener {
            .handleEvent = [this] (const juce::var& event)
            { notes.push_back ("event " + event["sequence"].toString()); },
            .signalRefused = [this] (const std::string& to) { notes.push_back ("refused " + to); },
            .updateIceServers = [this] (const juce::var& list) { notes.push_back ("ice " + toJson (list)); },
            .collectStats = [] {}
        };

        return SignallingLoop (client, lease, snapshots, Credentials (ScriptedServer::admission()), listener,
                               iceRefreshInterval)
            .run();
    }

    std::vector<juce::String> sent (const std::string& action, const char* member) const
    {
        std::vector<juce::String> values;

        for (const auto& body : server.requests (action))
            values.push_back (body[member].toString());

        return values;
    }

    /** Queues an offer while the first poll hangs, and returns how many requests had failed when it was posted. */
    std::uint64_t failuresBeforeOffer (int leaseMs)
    {
        server.script ("poll", { .hangs = true });
        server.script ("signal", { 200 });
        auto loop = std::async (std::launch::async, [=, this] { run (leaseMs); });

        // The poll has to be hanging at the server before the offer is queued, or there would be
        // nothing to interrupt.
        EXPECT_TRUE (waitUntil ([this] { return ! server.requests ("poll").empty(); }));
        client.queueSignal ("anna", payload ("offer"));
        EXPECT_TRUE (waitUntil ([this] { return ! server.requests ("signal").empty(); }));
        // Lets the run end: the future from std::async waits for its thread when destroyed.
        client.stop();
        return snapshots.copy().httpFailures;
    }

    ScriptedServer server;
    MeetingAudioBridge bridge;
    SnapshotStore snapshots;
    DiagnosticReporter diagnostics;
    SignallingClient client { bridge, snapshots, diagnostics };
    std::vector<juce::String> notes;
};

// The second batch repeats 2 and holds a null, both skipped. After 3 comes 5, so the run fails at
// the gap and the late 4 is not handed over.
TEST_F (Signalling, HandsOverEachEventOnceUpToAGap)
{
    server.script ("poll", { 200, R"({"events":[{"sequence":1},{"sequence":2}]})" });
    server.script ("poll", { 200, R"({"events":[{"sequence":2},null,{"sequence":3},{"sequence":5},{"sequence":4}]})" });

    EXPECT_TRUE (run().failed);
    EXPECT_THAT (notes, ElementsAre ("event 1", "event 2", "event 3"));
    EXPECT_THAT (sent ("poll", "after"), ElementsAre ("0", "2"));
}

// The 429 and the 500 make anna's candidate go out again, still as number 1. The 400 refuses
// boris, whose second candidate is dropped before it gets a number, so vera has 3. Her 404 ends
// the meeting without counting as a failure.
TEST_F (Signalling, RepeatsASignalUnderItsNumberAndDropsOnlyARefusedParticipant)
{
    for (const auto* to : { "anna", "boris", "boris", "vera" })
        client.queueSignal (to, payload ("candidate"));

    for (const auto status : { 429, 500, 200, 400, 404 })
        server.script ("signal", { status });

    const auto end = run();
    EXPECT_EQ (end.status, utf8 ("Встреча недоступна"));
    EXPECT_FALSE (end.failed);
    EXPECT_THAT (sent ("signal", "to"), ElementsAre ("anna", "anna", "anna", "boris", "vera"));
    EXPECT_THAT (sent ("signal", "messageId"), ElementsAre ("1", "1", "1", "2", "3"));
    EXPECT_THAT (notes, ElementsAre ("refused boris"));
}

TEST_F (Signalling, ABurstOfSignalsDoesNotKeepThePollWaiting)
{
    for (int i = 0; i < 20; ++i)
        client.queueSignal ("anna", payload ("candidate"));

    server.script ("poll", { 401 });
    EXPECT_TRUE (run().failed);
    EXPECT_LE (server.requests ("signal").size(), 8u);
}

TEST_F (Signalling, AnOfferInterruptsAHeldPoll)
{
    EXPECT_EQ (failuresBeforeOffer (15000), 0u);
}

TEST_F (Signalling, AnOfferWaitsForThePollWhenTheLeaseIsShort)
{
    // With 9 seconds of lease the hanging poll is left to fail first, hence one failure; with 15
    // seconds it is broken off and not counted.
    EXPECT_EQ (failuresBeforeOffer (9000), 1u);
}

TEST_F (Signalling, RefreshesTheIceServersAndOutlivesAFailedRefresh)
{
    server.script ("ice", { 200, R"({"iceServers":[1]})" });
    server.script ("ice", { 403 });

    for (const auto status : { 200, 200, 200, 404 })
        server.script ("poll", { status });

    // An interval of zero makes a refresh due at once. The 403 neither ends the run nor leads to a
    // third request, although polling goes on until its 404.
    EXPECT_FALSE (run (15000, 0s).failed);
    EXPECT_THAT (notes, ElementsAre ("ice [1]"));
    EXPECT_EQ (server.requests ("ice").size(), 2u);
}

} // namespace
} // namespace corvane::test
