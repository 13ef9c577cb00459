#include "core/Json.h"
#include "core/Text.h"
#include "meeting/Member.h"
#include "meeting/ScriptedServer.h"
#include "support/RefusedThreadStart.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace corvane::test
{
namespace
{

using Snapshot = MeetingSession::Snapshot;

std::ptrdiff_t threadCount()
{
    return std::distance (std::filesystem::directory_iterator ("/proc/self/task"), {});
}

// Once its service tick runs, the runtime tells that nobody else is there yet.
bool isWaitingForOthers (const Snapshot& snapshot)
{
    return snapshot.live && snapshot.stage == utf8 ("Ожидание участника");
}

TEST (MeetingRuntime, AThreadThatCannotStartEndsTheMeetingCleanlyAtAnyStage)
{
    ScriptedServer server;
    Member guest;

    // So that the camera feeder has work to do whenever the meeting is live.
    guest.session.setCameraFrame (
        std::make_shared<VideoPicture> (VideoPicture { 320, 240, 0, std::vector<std::uint8_t> (320 * 240 * 3, 0x80) }));

    const auto meet = [&]
    {
        EXPECT_TRUE (guest.session.join (server.invitation(), false, "Anna", "student", 1));
        EXPECT_TRUE (guest.reaches ([] (const Snapshot& s) { return isWaitingForOthers (s) || ! s.active; }));
    };

    // The first meeting sets up what a process keeps for good.
    meet();
    guest.session.leave (false);
    ASSERT_TRUE (guest.ends());
    const auto threads = threadCount();

    // Each round refuses the next of the threads that the meeting thread starts, until the meeting runs regardless.
    int refusals = 0;

    for (;; ++refusals)
    {
        const RefusedThreadStart refusal ("meetings", refusals + 1);
        meet();

        if (! refusal.happened())
            break;

        ASSERT_TRUE (guest.ends()) << "start " << refusals + 1;
        EXPECT_THAT (guest.snapshot().lastError.toStdString(), testing::Not (testing::IsEmpty()));
        EXPECT_FALSE (guest.bridge.isLive());
    }

    EXPECT_TRUE (isWaitingForOthers (guest.snapshot()));
    guest.session.leave (false);
    EXPECT_TRUE (guest.ends());

    // The lease's watchdog, libwebrtc's network and signalling threads, the camera feeder and the service tick.
    EXPECT_GE (refusals, 5);
    EXPECT_TRUE (waitUntil ([&] { return threadCount() <= threads; }));
}

TEST (MeetingRuntime, TheHostEndsTheRunOfAStarterWhomTheServerSaysHasLeftEvenWithoutAConnection)
{
    ScriptedServer server;
    const auto me = ScriptedServer::id ('m');
    server.script ("create", { 200, toJson (ScriptedServer::admission ({ { "hostParticipant", me } })).toStdString() });
    Member host;
    ASSERT_TRUE (host.session.host (server.url(), false, "Anna", "teacher", 1));
    ASSERT_TRUE (host.reaches ([] (const Snapshot& s) { return s.canSendMetronome (true); }));

    ASSERT_TRUE (host.session.requestMetronome ({ .playing = true }));
    ASSERT_TRUE (host.reaches ([&] (const Snapshot& s) { return s.pending.playing && s.starterId == me; }));

    // Nobody has a connection of that id here: the host itself is never one of its peers.
    server.sendEvent ("peer-left", me);
    ASSERT_TRUE (server.eventsHandled());

    // Cancelled before it began, or stopped at a bar line if this machine was too slow for that.
    EXPECT_TRUE (host.reaches (
        [] (const Snapshot& s)
        {
            const auto& latest = s.pending.revision > s.current.revision ? s.pending : s.current;
            return latest.revision == 2 && ! latest.playing && s.starterId.isEmpty();
        }));
}

TEST (MeetingRuntime, AnAudioPumpThatCannotStartEndsOnlyThatMeeting)
{
    ScriptedServer server;
    Member guest;

    {
        // The first start of the thread that creates the factory is the audio device's pump.
        const RefusedThreadStart refusal ("Corvane peers", 1);
        ASSERT_TRUE (guest.session.join (server.invitation(), false, "Anna", "student", 1));
        ASSERT_TRUE (guest.ends());
        EXPECT_TRUE (refusal.happened());
    }

    EXPECT_THAT (guest.snapshot().lastError.toStdString(),
                 testing::HasSubstr (utf8 ("Не удалось подготовить музыкальную связь WebRTC").toStdString()));
    EXPECT_FALSE (guest.bridge.isLive());

    ASSERT_TRUE (guest.session.join (server.invitation(), false, "Anna", "student", 1));
    EXPECT_TRUE (guest.reaches (isWaitingForOthers));
    guest.session.leave (false);
    EXPECT_TRUE (guest.ends());
}

} // namespace
} // namespace corvane::test
