/*
 * Calls the meeting service directly with JSON bodies and a clock set by hand, to check admission,
 * credentials, refusals, events and the limits on rooms and memory. The fixture creates a room;
 * each admission reply is then sent back as its member's credentials. Signals and changes of
 * membership become numbered events that wait for their recipient, whose poll names the last
 * number it has handled. Polls without news are held in real time, even though leases run on the
 * manual clock.
 */
#include "server/MeetingService.h"
#include "support/MeetingServer.h"

#include <gmock/gmock.h>

#include <future>

#include <malloc.h>

namespace corvane::server
{
namespace
{
using namespace std::chrono_literals;
using nlohmann::json;
using testing::MatchesRegex;

json offer (const std::string& sdp = "v=0\r\n")
{
    return { { "type", "offer" }, { "sdp", sdp } };
}

// Works on its own copy, so a valid request can be reused. A key that exists is replaced as a
// whole, without merging nested objects.
json with (json object, const json& changes)
{
    object.update (changes);
    return object;
}

json event (int sequence, const char* type, const json& peer)
{
    return { { "sequence", sequence }, { "type", type }, { "peer", peer["participant"] } };
}

/** A member is its admission reply, which holds the credentials that its later requests need. */
struct MeetingServiceTest : testing::Test
{
    Reply post (const std::string& request, const json& body)
    {
        return service.handle ("/api/" + request, body.dump());
    }
    Status statusOf (const std::string& request, const json& body) { return post (request, body).status; }

    json invitation() const { return test::invitationOf (host); }

    /** The room's host and as many guests as the room takes. */
    std::vector<json> fullRoom (const json& roomHost)
    {
        std::vector<json> members { roomHost };

        // Expects a room without guests: a refused join would still add its reply to the list.
        while (members.size() < Room::maxMembers)
            members.push_back (post ("join", test::invitationOf (roomHost)).body);

        return members;
    }

    // Returns the body whatever the status; a refusal carries no token, which callers can test
    // for.
    json join() { return post ("join", invitation()).body; }
    // Events up to and including `after` are acknowledged and not returned again, so 0
    // acknowledges nothing.
    json poll (const json& member, int after = 0) { return post ("poll", with (member, { { "after", after } })).body; }

    Status signal (const json& from, const json& to, int id, const json& data = offer())
    {
        return statusOf ("signal", with (from, { { "to", to["participant"] }, { "messageId", id }, { "data", data } }));
    }

    /** Returns once the poll has reached the service, so that whatever follows finds it held. */
    std::future<json> holdPoll (const json& member, int after)
    {
        // The count goes up when the service reads its clock. No other request may run meanwhile,
        // or it would be taken for the poll.
        const int before = requests;
        auto reply = std::async (std::launch::async, [=, this] { return poll (member, after); });

        while (requests == before)
            std::this_thread::yield();

        return reply;
    }

    TimePoint now;
    std::atomic<int> requests = 0;
    // The time is read before the request is counted, so holdPoll cannot return before its poll
    // has read it.
    MeetingService service { "https://meet.test",
                             { { "stun:s.test" }, { "turn:t.test", "turn:t.test?transport=tcp" }, "shared secret" },
                             [this]
                             {
                                 const auto time = now;
                                 ++requests;
                                 return time;
                             } };
    // Created through the service, so it has to be declared after it and after the clock and
    // counter that the service uses.
    const json host = post ("create", json::object()).body;
};

TEST_F (MeetingServiceTest, AdmissionCarriesFreshSecretsAndOnlyTheHostGetsTheHostSecret)
{
    const auto guest = join();
    const std::string room = host["room"], key = invitation()["key"];

    const std::set<std::string> secrets { room,          key,          host["participant"],
                                          host["token"], host["host"], guest["participant"],
                                          guest["token"] };
    // Seven entries in a set prove that all seven values differ. Each has 32 characters from an
    // alphabet of 64, room for 192 bits.
    EXPECT_THAT (secrets, AllOf (testing::SizeIs (7), Each (MatchesRegex ("[A-Za-z0-9_-]{32}"))));
    EXPECT_FALSE (guest.contains ("host"));

    for (const auto& member : { host, guest })
    {
        EXPECT_EQ (member["leaseMs"], 15000);
        EXPECT_EQ (member["hostParticipant"], host["participant"]);
        // Room and key stand behind the #, a part of the address that browsers leave out of their
        // requests.
        EXPECT_EQ (member["inviteUrl"], "https://meet.test/#room=" + room + "&key=" + key);
    }
}

TEST_F (MeetingServiceTest, TurnCredentialsOutliveTheRefreshAndHideTheSecret)
{
    for (const auto& reply : { host, post ("ice", host).body })
    {
        const auto& servers = reply["iceServers"];
        ASSERT_EQ (servers.size(), 2u);
        EXPECT_EQ (servers[0]["urls"], json::array ({ "stun:s.test" }));
        EXPECT_EQ (servers[1]["urls"].size(), 2u);
        // The username begins with its expiry in seconds, and stoll stops at the first character
        // that is not a digit. It is compared with the real time, not the fixture's.
        EXPECT_GT (std::stoll (servers[1]["username"].get<std::string>()), std::time (nullptr) + 2 * 3600);
        // 27 Base64 characters and one pad encode 20 bytes, the length of a SHA-1 digest.
        EXPECT_THAT (servers[1]["credential"].get<std::string>(), MatchesRegex ("[A-Za-z0-9+/]{27}="));
        EXPECT_EQ (reply.dump().find ("shared secret"), std::string::npos);
    }
}

TEST_F (MeetingServiceTest, RefusesWrongAndMalformedRequestsWithoutHarmingTheRoom)
{
    const auto guest = join();
    const auto other = post ("create", json::object()).body;
    const auto wrong = std::string (32, 'x');
    const auto polling = with (guest, { { "after", 0 } });

    // Most cases change one field of a request that is otherwise valid, so the status can be
    // blamed on that field. The guest has no events yet, which makes even an `after` of 1 too
    // high.
    const std::tuple<const char*, json, Status> cases[] {
        { "join", with (invitation(), { { "key", wrong } }), Status::forbidden },
        { "join", with (invitation(), { { "key", "" } }), Status::forbidden },
        { "join", with (invitation(), { { "room", wrong } }), Status::notFound },
        { "join", with (invitation(), { { "key", 7 } }), Status::badRequest },
        { "poll", with (polling, { { "token", host["token"] } }), Status::forbidden },
        { "poll", with (polling, { { "participant", wrong } }), Status::forbidden },
        { "poll", with (polling, { { "room", other["room"] } }), Status::forbidden },
        { "poll", with (polling, { { "after", -1 } }), Status::badRequest },
        { "poll", with (polling, { { "after", 1 } }), Status::badRequest },
        { "poll", guest, Status::badRequest },
        { "ice", with (guest, { { "token", wrong } }), Status::forbidden },
        { "signal", with (host, { { "token", guest["token"] } }), Status::forbidden },
        { "leave", with (host, { { "token", guest["token"] } }), Status::forbidden },
        { "end", with (guest, { { "host", guest["token"] } }), Status::forbidden },
        { "end", with (guest, { { "host", other["host"] } }), Status::forbidden },
        { "end", with (guest, { { "host", nullptr } }), Status::badRequest },
        { "create", json::array(), Status::badRequest },
        { "create", { { "padding", std::vector (1000, json::object()) } }, Status::badRequest },
        { "rooms", json::object(), Status::notFound },
    };

    for (const auto& [request, body, status] : cases)
        EXPECT_EQ (statusOf (request, body), status) << request << ' ' << body;

    // These go in as raw text, because dump() throws on invalid UTF-8 and cannot write an
    // unfinished document.
    for (const std::string& text : { std::string(), std::string ("{\"a\":\"\xff\"}"), std::string (100'000, '[') })
        EXPECT_EQ (service.handle ("/api/create", text).status, Status::badRequest);

    // Had a refused request still let someone in, removed the guest or ended the room, the host's
    // events would show it.
    EXPECT_EQ (poll (host)["events"], json::array ({ event (1, "peer-joined", guest) }));
}

TEST_F (MeetingServiceTest, OfSimultaneousJoinersSevenGetInAndEachPairHasExactlyOneOfferer)
{
    std::vector<std::future<Reply>> attempts;

    for (int i = 0; i < 12; ++i)
        attempts.push_back (std::async (std::launch::async, [this] { return post ("join", invitation()); }));

    std::vector members { host };

    for (auto& attempt : attempts)
        if (const auto reply = attempt.get(); reply.status == Status::ok)
            members.push_back (reply.body);
        else
            EXPECT_EQ (reply.status, Status::roomFull);

    ASSERT_EQ (members.size(), 8u);
    std::set<std::pair<std::string, std::string>> toldToOffer, toldToAnswer;

    for (const auto& member : members)
    {
        // The events are copied into a variable of the loop, because the reply they come from is a
        // temporary that would otherwise be gone during the loop.
        for (const auto events = poll (member)["events"]; const auto& joined : events)
            toldToOffer.emplace (member["participant"], joined["peer"]);

        for (const auto& peer : member["peers"])
            toldToAnswer.emplace (peer, member["participant"]);
    }

    // Both sets hold pairs of offerer and answerer. Those already present learn of a newcomer by
    // event and offer; the newcomer finds them in `peers` and answers. Eight members make 28
    // pairs, and equal sets mean that both sides agree on each.
    EXPECT_EQ (toldToOffer.size(), 8u * 7 / 2);
    EXPECT_EQ (toldToOffer, toldToAnswer);

    post ("leave", members.back());
    // Leaving frees the place at once, with no wait for a lease to expire.
    EXPECT_EQ (statusOf ("join", invitation()), Status::ok);
}

TEST_F (MeetingServiceTest, EventsAreNumberedPerRecipientKeptUntilAcknowledgedAndNeverRepeated)
{
    const auto guest = join();

    // All four are answered with ok, but only ids 1 and 2 become events; the repeats vanish, even
    // the one that comes after a newer id.
    for (const int id : { 1, 1, 2, 1 })
        EXPECT_EQ (signal (guest, host, id), Status::ok);

    signal (host, guest, 1);
    const json data { { "data", offer() } };
    EXPECT_EQ (poll (guest)["events"], json::array ({ with (event (1, "signal", host), data) }));

    post ("leave", guest);
    EXPECT_EQ (signal (guest, host, 3), Status::forbidden);
    // The recipient has just left, which its peer may not know yet, so this is no error. The one
    // who left is refused instead.
    EXPECT_EQ (signal (host, guest, 2), Status::ok);

    const json all { event (1, "peer-joined", guest), with (event (2, "signal", guest), data),
                     with (event (3, "signal", guest), data), event (4, "peer-left", guest) };
    EXPECT_EQ (poll (host)["events"], all);
    // The same poll again returns the same events, so a lost reply costs nothing. Naming 3 as
    // handled leaves only the fourth.
    EXPECT_EQ (poll (host)["events"], all);
    EXPECT_EQ (poll (host, 3)["events"], json::array ({ all[3] }));
    EXPECT_EQ (poll (host, 4), json ({ { "ended", false }, { "leaseMs", 15000 }, { "events", json::array() } }));
}

TEST_F (MeetingServiceTest, OnlyWhatTheRecipientCanReadIsPassedOn)
{
    const auto guest = join();
    const json candidate { { "type", "candidate" }, { "candidate", "candidate:1" }, { "mid", "0" }, { "mline", 16 } };

    // An SDP of 65537 bytes is one longer than the longest accepted below, and an mline of 17 is
    // one above the candidate's 16. All use id 1, which is accepted later, so a refusal does not
    // use up an id.
    for (const auto& data :
         { json ("text"), with (candidate, { { "type", "bye" } }), with (offer(), { { "sdp", json::array() } }),
           offer (std::string (65537, 'a')), offer (std::string ("a\0b", 3)),
           with (candidate, { { "candidate", std::string (4097, 'a') } }),
           with (candidate, { { "mid", std::string (65, 'a') } }), with (candidate, { { "mline", 17 } }),
           with (candidate, { { "mline", -1 } }), with (candidate, { { "mline", 0.5 } }) })
        EXPECT_EQ (signal (host, guest, 1, data), Status::badRequest) << data.dump().substr (0, 100);

    EXPECT_EQ (signal (host, host, 1), Status::badRequest);

    // Each line break takes two characters in JSON, so the text sent is twice as long as the SDP;
    // the limit applies to the SDP itself.
    const auto longest = offer (std::string (65536, '\n'));
    signal (host, guest, 1, with (candidate, { { "extra", json::parse ("[[[[1]]]]") } }));
    signal (host, guest, 2, longest);

    const auto events = poll (guest)["events"];
    ASSERT_EQ (events.size(), 2u);
    // The nested `extra` field is gone: only the known fields reach the recipient.
    EXPECT_EQ (events[0]["data"], candidate);
    EXPECT_TRUE (events[1]["data"] == longest);
}

TEST_F (MeetingServiceTest, FloodsAreCutOffAndReachTheirVictimInRepliesThatItAccepts)
{
    const auto bystander = join();
    // Quotes are escaped too, so one signal takes over 131072 bytes of JSON. Four would exceed the
    // 524288 that a reply must stay under, so at most three fit.
    const auto heavy = offer (std::string (65536, '"'));
    int flooders = 0;

    // Each comes, sends until it is stopped, and leaves to come again under a new name.
    for (auto flooder = join(); flooder.contains ("token"); flooder = join())
    {
        // A flooder may get at most nine signals through before it is refused.
        for (int id = 1; signal (flooder, host, id, heavy) == Status::ok; ++id)
            ASSERT_LT (id, 10);

        post ("leave", flooder);
        ASSERT_LT (++flooders, 50);
    }

    // The flooders' limits are not the bystander's: its first signal is still taken.
    EXPECT_EQ (signal (bystander, host, 1), Status::ok);

    int handled = 0;
    json last;

    // Each poll acknowledges what the last one brought, until nothing is left. A refused poll has
    // no events, and at() then throws instead of letting the loop end quietly.
    for (auto reply = poll (host); ! reply.at ("events").empty(); reply = poll (host, handled))
    {
        EXPECT_LT (reply.dump().size(), 524288u);

        // Counting along with the sequence shows that no event was skipped or repeated between
        // replies.
        for (const auto& next : reply["events"])
            ASSERT_EQ ((last = next)["sequence"], ++handled);
    }

    EXPECT_EQ (last["peer"], bystander["participant"]);
    EXPECT_EQ (statusOf ("join", invitation()), Status::ok);
}

TEST_F (MeetingServiceTest, ARoomThatReadsNothingStopsTakingSignalsUntilItReadsAgain)
{
    const auto members = fullRoom (host);
    const auto heavy = offer (std::string (65536, 'x'));
    const auto heavyBytes = heavy.dump().size();
    size_t accepted = 0;
    // Counts on across all pairs, so that no signal is dropped as a repeat.
    int id = 0;

    // Everyone sends to everyone as much as each pair may, and nobody polls.
    const auto isRefusedAsBusy = [&]
    {
        for (const auto& sender : members)
            for (const auto& recipient : members)
                for (auto status = Status::ok; &sender != &recipient && status == Status::ok;)
                {
                    // Any refusal ends the turn of this pair, but only busy, which speaks for the
                    // room as a whole, ends the search.
                    status = signal (sender, recipient, ++id, heavy);
                    accepted += status == Status::ok;

                    if (status == Status::busy)
                        return true;
                }

        return false;
    };

    EXPECT_TRUE (isRefusedAsBusy());
    // One signal is 65561 bytes long, so the 2097152 allowed hold not quite 32 of them. With two
    // more as tolerance, at most 33 may have been accepted.
    EXPECT_LT (accepted * heavyBytes, (2u << 20) + 2 * heavyBytes) << "no more than the room's allowance waits";

    // Once the host has read what waits for it, it can be sent to again.
    for (auto handled = 0, last = -1; handled != last;)
    {
        // Ends when a poll brings nothing new; the -1 only lets the first pass run.
        last = handled;

        const auto reply = poll (host, handled);

        for (const auto& next : reply["events"])
            handled = next["sequence"];
    }

    EXPECT_EQ (signal (members[1], host, ++id), Status::ok);
}

// What a room holds is bounded by what it takes in memory, not by the length of its text: the smallest signals cost
// the server several times their length each.
TEST_F (MeetingServiceTest, ARoomThatReadsNothingHoldsNoMoreMemoryThanItsAllowanceWhateverItIsSent)
{
    constexpr size_t allowance = 2u << 20;
    const json smallest { { "type", "candidate" }, { "candidate", "" }, { "mid", "" }, { "mline", 0 } };

    for (const auto& data : { offer (std::string (65536, 'x')), smallest })
    {
        const auto heapBefore = mallinfo2().uordblks;
        const auto roomHost = post ("create", json::object()).body;
        const auto members = fullRoom (roomHost);
        int id = 0;

        for (const auto& sender : members)
            for (const auto& recipient : members)
                while (&sender != &recipient && signal (sender, recipient, ++id, data) == Status::ok)
                    continue;

        // Measured while the room still holds everything. The extra quarter, up to 2621440 bytes
        // in all, also has to cover the room itself and the replies kept by the test.
        EXPECT_LT (mallinfo2().uordblks - heapBefore, allowance * 5 / 4) << data["type"] << " after " << id;
        // Frees the room, so that the second kind of signal starts from a fresh measurement.
        post ("end", roomHost);
    }
}

TEST_F (MeetingServiceTest, SilentMembersExpireAndTheHostTakesTheRoomAlong)
{
    const auto silent = join(), guest = join();
    // At 19 s the host and the guest make a request and so renew their leases, though both are
    // past the 15 s they were told. The silent member does not.
    now += 19s;
    EXPECT_EQ (poll (host)["events"].size(), 2u);
    post ("ice", guest);

    now += 2s;
    // At 21 s the silent member is gone. The guest joined after it, so this is the guest's first
    // event.
    EXPECT_EQ (poll (guest)["events"], json::array ({ event (1, "peer-left", silent) }));
    EXPECT_EQ (statusOf ("ice", silent), Status::forbidden);

    now += 19s;
    // At 40 s the guest was heard 19 s ago but the host 21 s ago. The host's expiry ends the room,
    // hence notFound and not forbidden.
    EXPECT_EQ (statusOf ("ice", guest), Status::notFound);
}

TEST_F (MeetingServiceTest, EndingTheRoomOrLeavingItAsHostEndsItForEveryone)
{
    const auto started = std::chrono::steady_clock::now();
    const auto guest = join();
    // Five seconds after joining, a poll is held for a whole second and no longer for just 100 ms.
    now += 5s;
    auto held = holdPoll (guest, 0);
    EXPECT_EQ (statusOf ("end", host), Status::ok);
    // The time is taken from before the poll began, so less than a second proves that it was still
    // held. On a slow machine it may have ended by itself, and then its answer is not judged.
    const auto wasStillHeld = std::chrono::steady_clock::now() - started < 1s;

    EXPECT_TRUE (held.get()["ended"] == true || ! wasStillHeld);
    EXPECT_EQ (statusOf ("join", invitation()), Status::notFound);

    const auto otherHost = post ("create", json::object()).body;
    EXPECT_EQ (statusOf ("leave", otherHost), Status::ok);
    EXPECT_EQ (statusOf ("ice", otherHost), Status::notFound);
}

TEST_F (MeetingServiceTest, AnEventWakesAHeldPoll)
{
    const auto guest = join();
    const auto start = std::chrono::steady_clock::now();
    constexpr int rounds = 40;

    for (int i = 0; i < rounds; ++i)
    {
        // Each signal marks the guest as connecting, which would shorten the next hold to 100 ms
        // and hide a missed wake-up. Five seconds undo that.
        now += 5s;
        // Acknowledges the i events of earlier rounds, so the poll has nothing to return until the
        // signal arrives.
        auto held = holdPoll (guest, i);
        signal (host, guest, i + 1);
        held.get();
    }

    // Polls that slept through their events would take a second each.
    EXPECT_LT (std::chrono::steady_clock::now() - start, rounds * 500ms);
    // With 39 of the 40 events acknowledged, one is left, so each round made exactly one.
    EXPECT_EQ (poll (guest, rounds - 1)["events"].size(), 1u);
}

TEST (PollHold, IsShortOnlyForThoseWhoAreConnecting)
{
    Room room;
    const TimePoint start;
    const auto sender = room.join (start), recipient = room.join (start), idle = room.join (start);
    // Two seconds after joining still counts as connecting. A signal at 10 s starts that time
    // again for both its ends, but at 15 s, five seconds on, it is over. The idle member,
    // untouched by the signal, is held for a full second at 12 s.
    EXPECT_EQ (pollHoldTime (*idle, start + 2s), 100ms);

    room.signal (*sender, recipient->id.text(), 1, offer(), start + 10s);
    EXPECT_EQ (pollHoldTime (*sender, start + 12s), 100ms);
    EXPECT_EQ (pollHoldTime (*recipient, start + 12s), 100ms);
    EXPECT_EQ (pollHoldTime (*idle, start + 12s), 1s);
    EXPECT_EQ (pollHoldTime (*sender, start + 15s), 1s);
}

TEST_F (MeetingServiceTest, RoomsAreRationedPerAddressAndInAll)
{
    const auto createAll = [this] (const std::string& origin)
    {
        size_t made = 0;

        // The bound of 1000 only keeps the loop from running on if no limit applies.
        while (made < 1000 && service.handle ("/api/create", "{}", origin).status == Status::ok)
            ++made;

        return made;
    };

    EXPECT_EQ (createAll ("192.0.2.1"), MeetingService::maxRoomsPerOrigin);
    // This origin is not held to the share of a single address, so it takes all that remains. The
    // one subtracted is the room that the fixture made.
    EXPECT_EQ (createAll (""), MeetingService::maxRooms - MeetingService::maxRoomsPerOrigin - 1);
    EXPECT_EQ (statusOf ("create", json::object()), Status::busy);

    now += 21s;
    // After 21 s without a request every host has expired, the fixture's too, so the full number
    // is free again.
    EXPECT_EQ (createAll (""), MeetingService::maxRooms);
}
} // namespace
} // namespace corvane::server
