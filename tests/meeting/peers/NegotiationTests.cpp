/*
 * Drives a real session through a scripted server, with the test speaking for the other
 * participants. Events go in through sendEvent; results come back as the signals that the server
 * recorded or as text in the member's snapshot. The session works asynchronously, so tests poll
 * for what should happen, and wait for eventsHandled() before checking that something did not.
 */
#include "core/Json.h"
#include "core/Text.h"
#include "meeting/MeetingRig.h"
#include "meeting/ScriptedServer.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

// The first is for a description that is refused on reading, the second for one that can be read
// but not agreed on.
constexpr auto unreadable = "Некорректные параметры WebRTC участника";
constexpr auto unacceptable = "Не удалось согласовать музыкальный канал участника";

/** A real session and real peer connections, with the test in the place of the other participants. */
struct Negotiation : PrivateNetworkTest
{
    void enter (std::initializer_list<juce::NamedValueSet::NamedValue> admission = {})
    {
        // The reply has to be scripted before the session asks for it. A failed ASSERT leaves this
        // helper but not the test that called it.
        server.script ("join", { 200, toJson (ScriptedServer::admission (admission)).toStdString() });
        ASSERT_TRUE (member.session.join (server.invitation(), false, "Anna", "student", 1));
    }

    /** The descriptions of that type which the session has sent to that participant. */
    juce::StringArray sent (const juce::String& type, const juce::String& to) const
    {
        juce::StringArray descriptions;

        for (const auto& signal : server.requests ("signal"))
            if (signal["to"] == to && signal["data"]["type"] == type)
                descriptions.add (signal["data"]["sdp"]);

        return descriptions;
    }

    /** A genuine offer, which the session is tricked into making. */
    juce::String obtainOffer()
    {
        // A throwaway id, so that the exchange adds nothing to what sent() later counts for other.
        server.sendEvent ("peer-joined", ScriptedServer::id ('o'));
        EXPECT_TRUE (waitUntil ([&] { return ! sent ("offer", ScriptedServer::id ('o')).isEmpty(); }));
        server.sendEvent ("peer-left", ScriptedServer::id ('o'));
        return sent ("offer", ScriptedServer::id ('o'))[0];
    }

    // The sdp is a var so that a test can send something that is not a string, such as 42.
    void sendDescription (const char* type, const juce::var& sdp)
    {
        server.sendEvent ("signal", other, makeJsonObject ({ { "type", type }, { "sdp", sdp } }));
    }

    void sendCandidate (const juce::String& line, const juce::String& mid, const juce::var& index)
    {
        server.sendEvent (
            "signal", other,
            makeJsonObject ({ { "type", "candidate" }, { "candidate", line }, { "mid", mid }, { "mline", index } }));
    }

    testing::AssertionResult shows (const char* detail) const
    {
        return member.reaches ([=] (const auto& s) { return s.peerDetails.contains (utf8 (detail)); });
    }

    // Waits until the departure is handled, so that the next description from this id meets a new
    // peer and not the failed one.
    void dismissOther()
    {
        server.sendEvent ("peer-left", other);
        EXPECT_TRUE (server.eventsHandled());
    }

    const juce::String other = ScriptedServer::id ('a');
    // Declared before member and so destroyed after it: the session can still reach its server
    // while it shuts down.
    ScriptedServer server;
    Member member;
};

TEST_F (Negotiation, OffersOnceAndOnlyToNewcomersWhileThereIsRoom)
{
    const auto id = ScriptedServer::id;
    // Of these three ids just b is well formed. With a, d, e, f, g and h it fills the seven
    // places, so the second a is a repeat and i finds no room. b was there first and gets no
    // offer.
    enter ({ { "peers", juce::StringArray { id ('b'), id ('c').substring (1), id ('/') } } });

    for (const auto letter : std::string ("aadefghi"))
        server.sendEvent ("peer-joined", id (letter));

    ASSERT_TRUE (waitUntil (
        [&]
        {
            return member.snapshot().peerCount == 7 && ! sent ("offer", id ('h')).isEmpty()
                   && ! sent ("offer", id ('a')).isEmpty();
        }));
    // i comes last; without this wait, the count could be read before its event was handled.
    ASSERT_TRUE (server.eventsHandled());
    EXPECT_EQ (member.snapshot().peerCount, 7u);
    EXPECT_EQ (sent ("offer", id ('a')).size(), 1);
    EXPECT_EQ (sent ("offer", id ('b')).size(), 0);
}

TEST_F (Negotiation, KeepsEarlyCandidatesForTheOfferAndDropsMalformedOnes)
{
    enter();
    const auto offer = obtainOffer();
    const juce::String line ("candidate:1 1 udp 2122260223 127.0.0.1 40000 typ host");

    // These five are malformed: index too high, negative or not a number, mid too long, and a line
    // that is no candidate. They do not count as received, so the details below show 129 received
    // and 128 waiting: the queue is full and the last is not kept. The offer then empties it.
    sendCandidate (line, "0", 17);
    sendCandidate (line, "0", -1);
    sendCandidate (line, "0", "0");
    sendCandidate (line, std::string (65, '0'), 0);
    sendCandidate ("nonsense", "0", 0);

    for (int i = 0; i < 129; ++i)
        sendCandidate (line, "0", 0);

    ASSERT_TRUE (server.eventsHandled());
    EXPECT_TRUE (shows ("/129/128;"));

    sendDescription ("offer", offer);
    EXPECT_TRUE (shows ("/129/0;"));
    EXPECT_TRUE (shows ("ICE=checking"));
    EXPECT_TRUE (waitUntil ([&] { return sent ("answer", other).size() == 1; }));
}

TEST_F (Negotiation, AHostileDescriptionFailsItsSenderAndNothingElse)
{
    enter();
    const auto offer = obtainOffer();
    // Replaced both in the BUNDLE group and in the section itself, so that the description stays
    // consistent and its length is the sole fault.
    const juce::String longMid (std::string (17, 'm'));
    const auto inactiveVideo = "m=video 9 UDP/TLS/RTP/SAVPF 99\r\na=mid:v\r\na=inactive\r\na=rtpmap:99 rtx/90000\r\n";

    // The first four fail on reading. The other three can be read, but have a second media
    // section, have no certificate fingerprint, or answer an offer that was not made to this
    // participant.
    const struct
    {
        const char* type;
        juce::var sdp;
        const char* failure;
    } cases[] = { { "offer", 42, unreadable },
                  { "offer", "v=0\r\nnonsense", unreadable },
                  { "offer", offer + "a=" + juce::String (std::string (65536, 'x')) + "\r\n", unreadable },
                  { "offer", offer.replace ("BUNDLE 0", "BUNDLE " + longMid).replace ("mid:0", "mid:" + longMid),
                    unreadable },
                  { "offer", offer + inactiveVideo, unacceptable },
                  { "offer", offer.replace ("a=fingerprint:", "a=x:"), unacceptable },
                  { "answer", offer, unacceptable } };

    for (const auto& [type, sdp, failure] : cases)
    {
        SCOPED_TRACE (sdp.toString().substring (0, 3000));
        sendDescription (type, sdp);
        ASSERT_TRUE (shows (failure));
        ASSERT_TRUE (shows ("WebRTC=failed"));
        EXPECT_EQ (member.snapshot().lastError, "WebRTC peer: " + utf8 (failure));
        dismissOther();
    }

    // The same offer unaltered is accepted from the same id, so the seven failures left nothing
    // behind in the session.
    sendDescription ("offer", offer);
    EXPECT_TRUE (shows ("signaling=stable; localSDP=1"));

    // A further offer may renumber the codecs.
    sendDescription ("offer", offer.replace (" 96 ", " 120 ").replace (":96 ", ":120 "));
    EXPECT_TRUE (waitUntil ([&] { return sent ("answer", other).size() == 2; }));
    EXPECT_TRUE (shows ("signaling=stable; localSDP=1"));
    EXPECT_FALSE (member.snapshot().peerDetails.contains ("WebRTC=failed"));
}

TEST_F (Negotiation, AnOfferThatCrossesOursFailsItsSender)
{
    enter();
    const auto offer = obtainOffer();
    server.sendEvent ("peer-joined", other);
    // Our offer must be out first, or the two would not cross.
    ASSERT_TRUE (waitUntil ([&] { return ! sent ("offer", other).isEmpty(); }));

    // Nothing is rolled back: of two offers that cross, neither can be answered.
    sendDescription ("offer", offer);
    EXPECT_TRUE (shows (unacceptable));
    EXPECT_EQ (member.snapshot().lastError, "WebRTC peer: " + utf8 (unacceptable));
    EXPECT_TRUE (sent ("answer", other).isEmpty());
}

TEST_F (Negotiation, AParticipantWhoseHandshakeFailedCanBeDismissed)
{
    // The session is put through to itself, under two names, and is lied to about the certificate.
    enter();
    const auto twin = ScriptedServer::id ('t');
    server.sendEvent ("peer-joined", twin);
    std::size_t relayed = 0;

    EXPECT_TRUE (waitUntil (
        [&]
        {
            for (const auto signals = server.requests ("signal"); relayed < signals.size(); ++relayed)
            {
                // Copies of a var share their object, so without the clone the change below would
                // reach the recorded signal as well.
                const auto data = signals[relayed]["data"].clone();
                const auto sdp = data["sdp"].toString();
                // A SHA-256 fingerprint is 32 pairs of digits and 31 colons, 95 characters. Moving
                // the first pair to the end, AA:BB:CC to BB:CC:AA, keeps it well formed but wrong,
                // so the description is accepted and the handshake is what fails.
                const auto digest = sdp.fromFirstOccurrenceOf ("sha-256 ", false, false).substring (0, 95);

                if (digest.isNotEmpty())
                    data.getDynamicObject()->setProperty (
                        "sdp", sdp.replace (digest, digest.substring (3) + ":" + digest.substring (0, 2)));

                server.sendEvent ("signal", signals[relayed]["to"] == twin ? other : twin, data);
            }

            return member.snapshot().peerDetails.contains ("WebRTC=failed");
        }));

    server.sendEvent ("peer-left", twin);
    dismissOther();
    EXPECT_EQ (member.snapshot().stage, utf8 ("Ожидание участника"));
}

TEST_F (Negotiation, APeerWhoseSignalIsRefusedStaysFailedUntilItLeaves)
{
    server.script ("signal", { 400 });
    enter();
    server.sendEvent ("peer-joined", other);
    ASSERT_TRUE (shows ("Сервер отклонил параметры подключения участника"));

    // Joining again does not revive a failed peer. The count at the end confirms it: the refused
    // signal stays the only one.
    server.sendEvent ("peer-joined", other);
    ASSERT_TRUE (server.eventsHandled());
    EXPECT_EQ (member.snapshot().stage, utf8 ("Ошибка отдельного медиаканала"));

    dismissOther();
    EXPECT_EQ (member.snapshot().stage, utf8 ("Ожидание участника"));
    EXPECT_EQ (server.requests ("signal").size(), 1u);
}

TEST_F (Negotiation, AnUnusableIceServerFailsThePeerNotTheMeeting)
{
    // The peer is in the admission, so its connection is attempted without waiting for an offer
    // from it.
    const auto bad = makeJsonObject ({ { "urls", juce::StringArray { "turn:[?transport=" } } });
    enter ({ { "iceServers", juce::Array<juce::var> { bad } }, { "peers", juce::StringArray { other } } });

    EXPECT_TRUE (shows ("Не удалось создать WebRTC-соединение участника"));
    EXPECT_TRUE (member.bridge.isLive());
}

} // namespace
} // namespace corvane::test
