#include "core/Json.h"
#include "core/Text.h"
#include "meeting/MeetingRig.h"
#include "meeting/MeetingSessionImpl.h"
#include "meeting/ScriptedServer.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

using Snapshot = MeetingSession::Snapshot;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto endedWell = "Отключено", endedBadly = "Соединение завершено с ошибкой";
constexpr auto couldNotStart = "Не удалось запустить музыкальную связь. Откройте диагностику соединения.";
constexpr auto serverLost = "Связь с сервером потеряна. Встреча закрыта по тайм-ауту.";

std::string admissionWith (const char* name, const juce::var& value)
{
    return toJson (ScriptedServer::admission ({ { name, value } })).toStdString();
}

/** The http records as "action status". */
std::vector<std::string> loggedRequests (const Member& member)
{
    std::vector<std::string> lines;

    for (const auto& [session, type, fields] : member.records (DiagnosticLog::Event::http))
        lines.push_back ((fields["action"].toString() + " " + fields["httpStatus"].toString()).toStdString());

    return lines;
}

struct ScriptedMeeting : testing::Test
{
    bool join() { return guest.session.join (server.invitation(), false, "Anna", "student", 1); }
    bool hasRequested (const std::string& action)
    {
        return waitUntil ([&] { return ! server.requests (action).empty(); });
    }

    ScriptedServer server;
    Member guest;
};

TEST_F (ScriptedMeeting, RefusedRequestsHaveNoEffect)
{
    auto& session = guest.session;
    EXPECT_FALSE (session.host ("http://meet.test", false, "Anna", "teacher", 1));
    EXPECT_FALSE (session.host (server.url(), false, "Anna", "Teacher", 1));
    EXPECT_FALSE (session.join (server.url(), false, "Anna", "student", 1));
    EXPECT_FALSE (session.rename ("Boris"));
    EXPECT_FALSE (session.leave (true));
    EXPECT_EQ (guest.snapshot().status, utf8 ("Встреча не начата"));
    EXPECT_THROW (MeetingSession (guest.bridge, 1), std::invalid_argument);

    ASSERT_TRUE (join());
    ASSERT_TRUE (guest.reaches (&Snapshot::live));
    EXPECT_FALSE (session.host (server.url(), false, "Anna", "teacher", 2));
    EXPECT_FALSE (session.rename (" "));
    EXPECT_FALSE (session.selectRhythmPerformer (""));
    EXPECT_TRUE (session.rename ("Boris"));
    EXPECT_EQ (guest.snapshot().diagnosticSession, 1u);
    EXPECT_TRUE (guest.bridge.isLive());
}

TEST_F (ScriptedMeeting, KeepsOnlyAPictureThatCanBeSent)
{
    const auto picture = [] (int width, int height, int bytes)
    {
        return std::make_shared<VideoPicture> (
            VideoPicture { width, height, 0, std::vector<std::uint8_t> (size_t (bytes)) });
    };

    const auto good = picture (320, 240, 320 * 240 * 3);

    for (const auto& next : { good, picture (321, 240, 321 * 240 * 3), picture (2, 2, 11), picture (0, 0, 0) })
    {
        guest.session.setCameraFrame (next);
        EXPECT_EQ (guest.session.cameraFrame(), good);
    }

    guest.session.setCameraFrame (nullptr);
    EXPECT_EQ (guest.session.cameraFrame(), nullptr);
}

TEST_F (ScriptedMeeting, LeavingCancelsAHeldPollWithoutCallingItAnError)
{
    server.script ("poll", { .hangs = true });
    ASSERT_TRUE (join());
    ASSERT_TRUE (hasRequested ("poll"));

    EXPECT_TRUE (guest.session.leave (false));
    EXPECT_FALSE (guest.bridge.isLive());
    ASSERT_TRUE (guest.ends());

    // A poll that had been left to time out would be on this list.
    EXPECT_THAT (loggedRequests (guest), ElementsAre ("join 200", "leave 200"));
    EXPECT_EQ (server.requests ("leave").at (0)["token"].toString(), ScriptedServer::id ('t'));

    const auto last = guest.snapshot();
    EXPECT_EQ (last.status, utf8 ("Вы вышли из встречи"));
    EXPECT_EQ (last.stage, utf8 (endedWell));
    EXPECT_EQ (last.lastError, "");
    EXPECT_EQ (last.httpRequests, 1u);
    EXPECT_FALSE (last.live);
}

TEST_F (ScriptedMeeting, TheHostAndWhoeverEndsItForAllEndTheMeetingAndOthersLeaveIt)
{
    const auto end =
        toJson (makeJsonObject ({ { "room", ScriptedServer::id ('r') }, { "host", ScriptedServer::id ('s') } }));
    const auto leave = toJson (makeJsonObject ({ { "room", ScriptedServer::id ('r') },
                                                 { "participant", ScriptedServer::id ('m') },
                                                 { "token", ScriptedServer::id ('t') } }));
    const struct
    {
        bool asHost, endForAll;
        const char* farewell;
        juce::String body;
    } cases[] = { { true, false, "end", end }, { false, true, "end", end }, { false, false, "leave", leave } };

    for (const auto& [asHost, endForAll, farewell, body] : cases)
    {
        SCOPED_TRACE (std::string (asHost ? "host" : "guest") + (endForAll ? " ending it for all" : " leaving"));
        const auto before = server.requests (farewell).size();
        ASSERT_TRUE (asHost ? guest.session.host (server.url(), false, "Anna", "teacher", 1) : join());
        ASSERT_TRUE (guest.reaches (&Snapshot::live));

        EXPECT_TRUE (guest.session.leave (endForAll));
        ASSERT_TRUE (guest.ends());
        const auto sent = server.requests (farewell);
        ASSERT_EQ (sent.size(), before + 1);
        EXPECT_EQ (toJson (sent.back()), body);
    }

    EXPECT_EQ (server.requests ("end").size() + server.requests ("leave").size(), std::size (cases));
}

TEST_F (ScriptedMeeting, NoMeetingBeginsWhileTheLastOneIsSayingGoodbye)
{
    server.script ("leave", { .hangs = true });
    ASSERT_TRUE (join());
    ASSERT_TRUE (guest.reaches (&Snapshot::live));

    guest.session.leave (false);
    ASSERT_TRUE (hasRequested ("leave"));
    EXPECT_TRUE (guest.snapshot().active);
    EXPECT_FALSE (join());
    EXPECT_FALSE (guest.session.host (server.url(), false, "Anna", "teacher", 2));

    // The farewell gives up at its deadline.
    ASSERT_TRUE (guest.ends());
    EXPECT_TRUE (join());
}

TEST (MeetingCommands, AtMostThirtyTwoWaitForTheTickAndNoneOnceTheMeetingStops)
{
    MeetingAudioBridge bridge;
    MeetingSession::Impl impl (bridge);
    const auto command = makeJsonObject ({ { "type", "mute" }, { "peer", "x" }, { "muted", true } });

    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE (impl.queueCommand (command));

    EXPECT_FALSE (impl.queueCommand (command));
    EXPECT_EQ (impl.takeCommands().size(), 32u);
    EXPECT_TRUE (impl.queueCommand (command));

    impl.stop (false);
    EXPECT_FALSE (impl.queueCommand (command));
}

TEST_F (ScriptedMeeting, LeavingCancelsTheAdmission)
{
    server.script ("join", { .hangs = true });
    ASSERT_TRUE (join());
    ASSERT_TRUE (hasRequested ("join"));

    EXPECT_FALSE (guest.session.leave (false));
    ASSERT_TRUE (guest.ends());
    EXPECT_EQ (guest.snapshot().stage, utf8 (endedWell));
    EXPECT_THAT (loggedRequests (guest), ElementsAre());
}

TEST_F (ScriptedMeeting, RetriesPollsThatBringNothingUsable)
{
    server.script ("poll", { 503 });
    server.script ("poll", { 200, "<html>" });
    server.script ("poll", { .hangs = true });
    server.script ("poll", { 200, R"({"ended":true})" });
    ASSERT_TRUE (join());
    ASSERT_TRUE (guest.ends());

    EXPECT_THAT (loggedRequests (guest),
                 ElementsAre ("join 200", "poll 503", "poll 0", "poll 0", "poll 200", "leave 200"));
    EXPECT_EQ (guest.snapshot().httpFailures, 3u);
    EXPECT_THAT (guest.snapshot().lastError.toStdString(),
                 testing::StartsWith ("POST /api/poll: Превышено общее время"));
}

TEST (MeetingEnding, ExplainsWhatTheServerDid)
{
    const auto nested = "{\"a\":" + std::string (100'000, '[') + std::string (100'000, ']') + "}";
    const auto oversized = "{\"a\":\"" + std::string (600'000, 'x') + "\"}";

    const struct
    {
        const char* action;
        ScriptedServer::Reply reply;
        const char *status, *stage, *lastError;
        size_t farewells;
    } cases[] = {
        { "join",
          { 403 },
          "Сервер отклонил доступ",
          endedBadly,
          "POST /api/join · HTTP 403: Сервер отклонил доступ",
          0 },
        { "join", { 404, "gone" }, "Встреча недоступна или завершена", endedBadly, "HTTP 404", 0 },
        { "join", { 502, "" }, "Ошибка сервера встречи", endedBadly, "HTTP 502", 0 },
        { "join", { 200, nested }, "Ответ сервера не получен", endedBadly, "не соответствует протоколу", 0 },
        { "join",
          { 200, "{\"room\":\"\xf0\"}" },
          "Ответ сервера не получен",
          endedBadly,
          "не соответствует протоколу",
          0 },
        { "join",
          { 200, admissionWith ("token", ScriptedServer::id ('t').substring (1)) },
          couldNotStart,
          endedBadly,
          "Admission: ",
          1 },
        { "join", { 200, admissionWith ("leaseMs", -5) }, serverLost, endedBadly, "Lease: ", 1 },
        { "poll",
          { 200, oversized },
          "Сервер отклонил запрос",
          endedBadly,
          "HTTP 200: Ответ сервера слишком большой",
          1 },
        { "poll",
          { 200, R"({"events":[{"sequence":2}]})" },
          couldNotStart,
          endedBadly,
          "/api/poll: Потеряна последовательность",
          1 },
        { "poll", { 429 }, "Слишком много запросов", endedBadly, "HTTP 429", 1 },
        { "poll", { 404 }, "Встреча завершена", endedWell, "", 1 },
    };

    // One session serves them all, so that anything left over from a meeting would spoil the next.
    Member guest;

    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.action + (" " + std::to_string (expected.reply.status))
                      + expected.reply.body.substr (0, 200));
        ScriptedServer server;
        server.script (expected.action, expected.reply);
        ASSERT_TRUE (guest.session.join (server.invitation(), false, "", "student", 1));
        ASSERT_TRUE (guest.ends());

        const auto last = guest.snapshot();
        EXPECT_THAT (last.status.toStdString(), testing::StartsWith (expected.status));
        EXPECT_EQ (last.stage, utf8 (expected.stage));
        EXPECT_THAT (last.lastError.toStdString(), HasSubstr (expected.lastError));
        EXPECT_EQ (last.lastError.isEmpty(), last.stage == utf8 (endedWell));
        EXPECT_EQ (server.requests ("leave").size(), expected.farewells);
        EXPECT_FALSE (guest.bridge.live);
    }
}

TEST (MeetingSnapshot, LetsAnyoneStartTheMetronomeButOnlyItsStarterStopIt)
{
    Snapshot ready;
    ready.live = ready.starterKnown = ready.metronomeReady = ready.clockReady = ready.current.playing = true;
    ready.participants = { { .id = "me", .self = true }, { .id = "other" } };
    ready.starterId = "me";

    const auto startAndStop = [&] (auto change)
    {
        auto snapshot = ready;
        change (snapshot);
        return std::pair (snapshot.canSendMetronome (true), snapshot.canSendMetronome (false));
    };

    EXPECT_EQ (startAndStop ([] (Snapshot&) {}), std::pair (true, true));
    EXPECT_EQ (startAndStop ([] (Snapshot& s) { s.starterId = "other"; }), std::pair (true, false));
    EXPECT_EQ (startAndStop ([] (Snapshot& s) { s.clockReady = false; }), std::pair (false, true));
    EXPECT_EQ (startAndStop ([] (Snapshot& s) { s.pending.revision = 1; }), std::pair (false, false));
}

} // namespace
} // namespace corvane::test
