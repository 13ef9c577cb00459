#include "core/Json.h"
#include "core/Text.h"
#include "meeting/MeetingRig.h"
#include "support/LocalWebServer.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

using Snapshot = MeetingSession::Snapshot;
using Participant = MeetingSession::Participant;

/** Stands between one member and the real meeting server, and rewrites the session descriptions that the member
    signals, as a participant's own client could. */
class ForgingRelay
{
public:
    /** Gets the addressee and the description's type and text; what it returns is sent in place of the text. */
    using Forgery =
        std::function<juce::String (const juce::String& to, const juce::String& type, const juce::String& sdp)>;

    explicit ForgingRelay (const std::string& serverUrl)
        : server (serverUrl),
          web ([this] (httplib::Server& routes)
               { routes.Post (".*", [this] (const auto& request, auto& response) { relay (request, response); }); })
    {
    }

    /** The invitation, with this relay in the place of the server. */
    juce::String through (const juce::String& invitation) const
    {
        return invitation.replace (juce::String (server), juce::String (web.url()));
    }

    void forge (Forgery forgery)
    {
        const std::scoped_lock guard (lock);
        forgeries = std::move (forgery);
    }

    /** How many descriptions were forged so far. */
    int forged() const { return forgedCount; }

private:
    void relay (const httplib::Request& request, httplib::Response& response)
    {
        auto body = request.body;

        if (juce::var message; request.path == "/api/signal" && parseJsonObject (juce::String (body), message, 64))
        {
            const auto data = message["data"];

            if (const std::scoped_lock guard (lock); forgeries && data.hasProperty ("sdp"))
            {
                const auto sdp = data["sdp"].toString();
                const auto forgery = forgeries (message["to"].toString(), data["type"].toString(), sdp);

                if (forgery != sdp)
                {
                    data.getDynamicObject()->setProperty ("sdp", forgery);
                    body = toJson (message).toStdString();
                    ++forgedCount;
                }
            }
        }

        httplib::Client client (server);
        client.set_read_timeout (120);

        if (const auto answer = client.Post (request.path, body, "application/json"))
            response.set_content (answer->body, answer->get_header_value ("Content-Type"));
        else
            response.status = 502;
    }

    const std::string server;
    std::mutex lock;
    Forgery forgeries;
    std::atomic<int> forgedCount { 0 };
    LocalWebServer web;
};

/** A camera's section for a description that has none, bundled with the others. */
juce::String withCamera (const juce::String& sdp, const juce::String& mid, const char* direction, const char* codec)
{
    const auto line = [&] (const char* start)
    { return sdp.fromFirstOccurrenceOf (start, true, false).upToFirstOccurrenceOf ("\r\n", true, false); };

    return sdp.replace ("a=group:BUNDLE 0 1", "a=group:BUNDLE 0 1 " + mid) + "m=video 9 UDP/TLS/RTP/SAVPF 99\r\n"
           + "c=IN IP4 0.0.0.0\r\n" + line ("a=ice-ufrag:") + line ("a=ice-pwd:") + line ("a=fingerprint:")
           + "a=setup:actpass\r\na=mid:" + mid + "\r\na=" + direction + "\r\na=rtcp-mux\r\na=rtpmap:99 " + codec
           + "\r\n";
}

/** What a libFuzzer input did to the answer for the camera: the last audio codec renumbered, and a second data section
    bundled. */
juce::String withRenumberedCodecAndSecondDataSection (const juce::String& sdp)
{
    const auto audio = sdp.fromFirstOccurrenceOf ("m=audio ", true, false).upToFirstOccurrenceOf ("\r\n", false, false);
    const auto data =
        sdp.fromFirstOccurrenceOf ("m=application ", true, false).upToFirstOccurrenceOf ("m=", false, false);
    const auto group =
        sdp.fromFirstOccurrenceOf ("a=group:BUNDLE ", true, false).upToFirstOccurrenceOf ("\r\n", false, false);
    const auto renumbered = audio.upToLastOccurrenceOf (" ", true, false) + "127";

    return sdp.replace (audio, renumbered).replace (group, group + " VP8")
           + data.replace ("a=mid:1\r\n", "a=mid:VP8\r\n").replace ("a=setup:active", "a=setup:passive");
}

struct HostileMember : MeetingRig
{
    void joinThroughRelay (Member& member)
    {
        EXPECT_TRUE (member.session.join (relay->through (invitation), false, member.name, "student", 1));
    }

    testing::AssertionResult refusesOnePeer (const Member& member, const char* failure) const
    {
        return member.reaches (
            [=] (const Snapshot& s)
            { return s.lastError == "WebRTC peer: " + utf8 (failure) && s.peerDetails.contains (utf8 (failure)); });
    }

    void SetUp() override
    {
        MeetingRig::SetUp();
        startServer();
        relay.emplace (server->url());
    }

    std::optional<ForgingRelay> relay;
};

TEST_F (HostileMember, AForgedDescriptionFailsOnlyItsSenderOrDoesNoHarm)
{
    const auto offer = [] (auto change)
    {
        return [change] (const juce::String& type, const juce::String& sdp)
        { return type == "offer" ? change (sdp) : sdp; };
    };
    const auto roleOfOffer = [offer] (const char* setup)
    { return offer ([setup] (const juce::String& sdp) { return sdp.replace ("a=setup:actpass", setup); }); };
    const juce::String longMid (std::string (17, 'm'));

    // Mallory makes the offer unless it answers. No failure: the connection is made.
    const struct
    {
        const char* what;
        bool answers;
        std::function<juce::String (const juce::String& type, const juce::String& sdp)> change;
        const char* failure;
    } cases[] = {
        { "role holdconn", false, roleOfOffer ("a=setup:holdconn"),
          "Не удалось подготовить параметры WebRTC участника" },
        { "role HOLDCONN", false, roleOfOffer ("a=setup:HOLDCONN"),
          "Не удалось подготовить параметры WebRTC участника" },
        { "empty role", false, roleOfOffer ("a=setup:"), "Некорректные параметры WebRTC участника" },
        { "two roles", false, roleOfOffer ("a=setup:actpass passive"), "Некорректные параметры WebRTC участника" },
        { "role active", false, roleOfOffer ("a=setup:active"), nullptr },
        { "role passive", false, roleOfOffer ("a=setup:passive"), nullptr },
        { "no role", false, roleOfOffer ("a=x-setup:actpass"), nullptr },
        { "negative message size", false,
          offer ([] (const juce::String& sdp) { return sdp.replace ("a=max-message-size:", "a=max-message-size:-"); }),
          nullptr },
        { "bit rate beyond any", false,
          offer ([] (const juce::String& sdp) { return sdp.replace ("usedtx=0", "x-google-min-bitrate=3000000"); }),
          nullptr },
        { "inactive camera without a codec", false,
          offer ([] (const juce::String& sdp) { return withCamera (sdp, "2", "inactive", "rtx/90000"); }),
          "Не удалось согласовать музыкальный канал участника" },
        { "camera under a long id", false,
          offer ([&] (const juce::String& sdp) { return withCamera (sdp, longMid, "sendrecv", "VP8/90000"); }),
          "Некорректные параметры WebRTC участника" },
        { "codecs renumbered for the camera", false,
          [] (const juce::String&, const juce::String& sdp)
          { return sdp.contains ("BUNDLE 0 1 2") ? sdp.replace (" 96 ", " 120 ").replace (":96 ", ":120 ") : sdp; },
          nullptr },
        { "the fuzzer's changes for the camera", true,
          [] (const juce::String&, const juce::String& sdp)
          { return sdp.contains ("BUNDLE 0 1 2") ? withRenumberedCodecAndSecondDataSection (sdp) : sdp; },
          "Не удалось согласовать музыкальный канал участника" },
    };

    auto& teacher = host();
    auto& student = addMember();
    auto& mallory = addMember();

    for (const auto& [what, answers, change, failure] : cases)
    {
        SCOPED_TRACE (what);
        const auto forgedBefore = relay->forged();
        relay->forge (
            [&, change] (const juce::String& to, const juce::String& type, const juce::String& sdp)
            {
                const auto participants = student.snapshot().participants;
                return ! participants.empty() && to == participants[0].id ? change (type, sdp) : sdp;
            });

        // The one that was there first makes the offer.
        const auto enter = [&] (Member& member)
        { &member == &mallory ? joinThroughRelay (mallory) : (void) join (student); };
        auto& first = answers ? student : mallory;
        enter (first);
        ASSERT_TRUE (first.connectsTo (1));
        enter (answers ? mallory : student);

        if (failure != nullptr)
        {
            ASSERT_TRUE (refusesOnePeer (student, failure));
        }
        else
        {
            ASSERT_TRUE (student.connectsTo (2));
            EXPECT_TRUE (student.hears (mallory));
            EXPECT_TRUE (student.reaches ([] (const Snapshot& s)
                                          { return std::ranges::all_of (s.participants, &Participant::liveReady); }));
        }

        EXPECT_TRUE (waitUntil ([&] { return relay->forged() > forgedBefore; }));
        EXPECT_TRUE (hearEachOther (student, teacher));

        for (auto* member : { &student, &mallory })
        {
            member->session.leave (false);
            ASSERT_TRUE (member->ends());
        }
    }
}

} // namespace
} // namespace corvane::test
