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

/** Stands between one member and the real meeting server, and rewrites the session descriptions that the member
    signals, as a participant's own client could. */
class ForgingRelay
{
public:
    /** Gets the description's type and text; what it returns is sent in place of the text. */
    using Forgery = std::function<juce::String (const juce::String& type, const juce::String& sdp)>;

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
                const auto forgery = forgeries (data["type"].toString(), sdp);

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

struct HostileMember : MeetingRig
{
    /** A member that joins through the relay. */
    Member& forger()
    {
        auto& member = addMember();
        EXPECT_TRUE (member.session.join (relay->through (invitation), false, member.name, "student", 1));
        return member;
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

TEST_F (HostileMember, AnOfferWithAConnectionRoleThatNobodyUsesFailsOnlyItsSender)
{
    auto& teacher = host();
    auto& mallory = forger();
    ASSERT_TRUE (teacher.connectsTo (1));

    // No failure: the role is a possible one, and the connection is made.
    const struct
    {
        const char* setup;
        const char* failure;
    } cases[] = {
        { "a=setup:holdconn", "Не удалось подготовить параметры WebRTC участника" },
        { "a=setup:HOLDCONN", "Не удалось подготовить параметры WebRTC участника" },
        { "a=setup:", "Некорректные параметры WebRTC участника" },
        { "a=setup:actpass passive", "Некорректные параметры WebRTC участника" },
        { "a=setup:active", nullptr },
        { "a=setup:passive", nullptr },
        { "a=x-setup:actpass", nullptr },
    };

    for (const auto& [setup, failure] : cases)
    {
        SCOPED_TRACE (setup);
        relay->forge ([setup] (const juce::String& type, const juce::String& sdp)
                      { return type == "offer" ? sdp.replace ("a=setup:actpass", setup) : sdp; });

        // Mallory was there first, and so makes the offer.
        auto& student = join();

        if (failure != nullptr)
            ASSERT_TRUE (refusesOnePeer (student, failure));
        else
            ASSERT_TRUE (student.connectsTo (2) && student.hears (mallory));

        EXPECT_GT (relay->forged(), 0);
        EXPECT_TRUE (hearEachOther (student, teacher));
        EXPECT_TRUE (mallory.reaches ([] (const Snapshot& s) { return s.live; }));

        student.session.leave (false);
        ASSERT_TRUE (student.ends());
    }
}

} // namespace
} // namespace corvane::test
