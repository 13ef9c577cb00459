/*
 * Runs whole meetings between sessions in one process and a server that the fixture starts, and
 * judges them by sound, pictures, routes and status texts. A test adds members, hosts with one and
 * joins with others, then waits for their snapshots to reach a condition. Server options and
 * forceRelay are set before the first member hosts. Packet filters, variables and the processor
 * choice are scoped objects, so where they are declared decides which part of a meeting they
 * affect.
 */
#include "core/Text.h"
#include "meeting/MeetingRig.h"
#include "support/Certificate.h"
#include "support/OneProcessor.h"
#include "support/PrivateNetwork.h"
#include "support/ScopedVariable.h"
#include "support/TurnServer.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

namespace corvane::test
{
namespace
{

using WholeMeeting = MeetingRig;
using Snapshot = MeetingSession::Snapshot;

// Fits meetings of two, since it asks for exactly one connected peer besides the route.
testing::AssertionResult takesRoute (const Member& member, const char* route)
{
    return member.reaches ([=] (const Snapshot& s) { return s.connectedPeers == 1 && s.route == route; });
}

/** Noise, which no bit rate satisfies, under a band that gets lighter from frame to frame. */
std::shared_ptr<VideoPicture> busyPicture (int frame)
{
    // The noise is divided down to 0..63. The top 32 rows hold frame * 3, which wraps after frame
    // 85: that one gives 255, the next 258 - 256 = 2.
    constexpr int width = 320, height = 240, bandHeight = 32;
    std::vector<std::uint8_t> rgb (width * height * 3);
    juce::Random (frame).fillBitsRandomly (rgb.data(), rgb.size());
    std::ranges::for_each (rgb, [] (auto& value) { value /= 4; });
    std::fill_n (rgb.begin(), width * bandHeight * 3, std::uint8_t (frame * 3));
    return std::make_shared<VideoPicture> (VideoPicture { width, height, steadyNowUs(), std::move (rgb) });
}

/** Hands the member a new busy picture every 30 ms for as long as it lives. */
std::jthread showBusyPictures (Member& member)
{
    // Destroying the returned thread requests a stop and joins it, so no frame follows after that.
    // The member has to outlive the thread, which holds a reference to it.
    return std::jthread (
        [&member] (const std::stop_token& stop)
        {
            for (int frame = 0; ! stop.stop_requested(); std::this_thread::sleep_for (30ms))
                member.session.setCameraFrame (busyPicture (++frame));
        });
}

// Without a video stream the result is an empty value, whose numbers read as 0. A caller that
// checks upper limits alone would not notice.
juce::var outboundVideo (const Snapshot& snapshot)
{
    if (const auto* streams = snapshot.peerStats[0]["outbound"].getArray())
        for (const auto& stream : *streams)
            if (stream["kind"].toString() == "video")
                return stream;

    return {};
}

bool seesAPictureOfTheOther (const Snapshot& s)
{
    // The size is tested first because there is no entry 1 until the second member is listed.
    return s.participants.size() == 2 && s.participants[1].picture != nullptr;
}

std::ptrdiff_t entriesIn (const char* folder)
{
    // For /proc/self/fd the count includes the descriptor the iterator itself has open. It does so
    // each time, so two counts can still be compared.
    return std::distance (std::filesystem::directory_iterator (folder), {});
}

TEST_F (WholeMeeting, CarriesStereoBothWaysAtEitherRateUntilTheHostEndsIt)
{
    auto& teacher = host (addMember (48000.0));
    auto& student = join (addMember (44100.0));

    EXPECT_TRUE (hearEachOther (teacher, student));
    EXPECT_TRUE (takesRoute (student, "Direct"));
    EXPECT_EQ (student.snapshot().status, utf8 ("Музыкальный канал подключён"));

    // With true the meeting ends for the student too. Further down, members[3] leaves with false
    // and the others carry on.
    teacher.session.leave (true);
    ASSERT_TRUE (student.ends());
    EXPECT_EQ (student.snapshot().status, utf8 ("Встреча завершена"));
    EXPECT_TRUE (student.stopsHearing (teacher));
}

TEST_F (WholeMeeting, MeetsOverTlsAndAnOrdinaryInterface)
{
    const NetworkInterface interface ("10.77.0.1");
    const Certificate certificate ("IP:10.77.0.1");
    startServer (
        { "--listen", "10.77.0.1:0", "--cert", certificate.certificateFile(), "--key", certificate.keyFile() });

    // This attempt comes before SSL_CERT_FILE is set, so the certificate is still unknown. host()
    // itself succeeds, and the failure shows later as the session's end.
    auto& distrustful = addMember();
    ASSERT_TRUE (distrustful.session.host (server->url(), false, "Anna", "teacher", 1));
    ASSERT_TRUE (distrustful.ends());
    EXPECT_THAT (distrustful.snapshot().status.toStdString(), testing::StartsWith ("Ответ сервера не получен."));

    const ScopedVariable trust ("SSL_CERT_FILE", certificate.certificateFile());
    // With UDP to the loopback address filtered out, sound that arrives must have taken another
    // way.
    const PacketFilter noLoopbackMedia ("ip daddr 127.0.0.1 meta l4proto udp");
    auto& teacher = host();
    EXPECT_TRUE (hearEachOther (teacher, join()));
    // The fixture's members would outlive the locals of this body. They are cleared here while the
    // interface, the filter and the trusted certificate still exist.
    members.clear();
}

TEST_F (WholeMeeting, EightHearEachOtherAndTheNinthWaitsForAPlace)
{
    host().playing = false;

    while (members.size() < 8)
        join().playing = false;

    for (const auto& member : members)
        ASSERT_TRUE (member.connectsTo (7));

    // All at once would be eight computers' work. Four are more than a mixer made for speech lets through.
    for (const auto band : { 0u, 1u })
    {
        // Band 0 lets members 0, 2, 4 and 6 play, band 1 the odd ones. With seven listeners to
        // each of four players, that makes 28 pairs a band.
        for (size_t i = 0; i < members.size(); ++i)
            members[i].playing = i % 2 == band;

        for (const auto& listener : members)
            for (const auto& player : members)
                ASSERT_TRUE (&listener == &player || ! player.playing || listener.hears (player));
    }

    // Of the odd band, 3 and 7 go on playing: 3 so that its leaving can be heard as silence, 7 as
    // the partner of the ninth.
    members[1].playing = members[5].playing = false;
    auto& ninth = join();
    ASSERT_TRUE (ninth.ends());
    EXPECT_EQ (ninth.snapshot().status, utf8 ("Во встрече уже восемь участников. Дождитесь свободного места."));

    members[3].session.leave (false);
    ASSERT_TRUE (members[3].ends());
    // The member that was turned away joins again. One left and one came, so it again finds seven
    // others.
    ASSERT_TRUE (join (ninth).connectsTo (7));
    EXPECT_TRUE (hearEachOther (ninth, members[7]));
    EXPECT_TRUE (members[7].stopsHearing (members[3]));
}

TEST_F (WholeMeeting, ARelayedCallMovesToTcpWhenUdpIsBlocked)
{
    const TurnServer turn;
    startServer (turn.meetingServerOptions());
    forceRelay = true;
    auto& teacher = host();
    auto& student = join();

    ASSERT_TRUE (hearEachOther (teacher, student));
    ASSERT_TRUE (takesRoute (teacher, "TURN / UDP"));
    EXPECT_TRUE (teacher.snapshot().relayed);

    // The filter starts after the call is known to run over UDP, so TCP has to be a move within a
    // live call and not its first choice.
    const PacketFilter noUdp ("udp dport " + std::to_string (TurnServer::port));
    EXPECT_TRUE (takesRoute (teacher, "TURN / TCP"));
    EXPECT_TRUE (takesRoute (student, "TURN / TCP"));
    EXPECT_TRUE (hearEachOther (teacher, student));
}

TEST_F (WholeMeeting, MutingSilencesOnePlayerForOneListener)
{
    auto& teacher = host();
    auto& player = join();
    auto& listener = join();
    ASSERT_TRUE (listener.hears (player));

    listener.session.setPeerMuted (player.id(), true);
    EXPECT_TRUE (listener.stopsHearing (player));
    // The mute must touch one direction of one pair, so both partners are still heard by the
    // teacher. The silence is then checked again, in case it was just a gap.
    EXPECT_TRUE (hearEachOther (teacher, player));
    EXPECT_TRUE (hearEachOther (teacher, listener));
    EXPECT_TRUE (listener.stopsHearing (player));

    listener.session.setPeerMuted (player.id(), false);
    EXPECT_TRUE (hearEachOther (listener, player));
}

TEST_F (WholeMeeting, AMovingPictureArrivesWithinItsLimits)
{
    auto& teacher = host();
    auto& student = join();

    // Taken before the first frame, so that the averages below cover the whole time in which
    // anything was sent.
    const auto cameraStartUs = steadyNowUs();
    const auto camera = showBusyPictures (teacher);

    std::set<int> shades;

    ASSERT_TRUE (student.reaches (
        [&] (const Snapshot& s)
        {
            if (const auto picture = s.participants.size() == 2 ? s.participants[1].picture : nullptr)
            {
                EXPECT_LE (picture->width, 320);
                EXPECT_EQ (picture->width * 3, picture->height * 4);
                // Dividing by 32 leaves eight coarse steps that small coding errors seldom cross.
                // Frame 20 has 60 / 32 = 1 and frame 40 has 120 / 32 = 3. A picture that stood
                // still would not reach four.
                shades.insert (picture->rgb[0] / 32);
            }

            return shades.size() >= 4;
        }));

    // The estimate of the link's capacity takes a few seconds to climb to where the limits matter.
    const auto start = steadyNowUs();
    juce::var video;

    ASSERT_TRUE (teacher.reaches (
        [&] (const Snapshot& s)
        {
            // Assigned at every look, so that in the end it belongs to the snapshot that met the
            // condition.
            video = outboundVideo (s);
            return s.receptionSampledUs > start + 6'000'000;
        }));

    const auto seconds = double (steadyNowUs() - cameraStartUs) / 1e6;
    EXPECT_LE (double (video["targetBitrate"]), 240'000);
    EXPECT_LE (double (video["bytes"]) * 8 / seconds, 240'000 * 1.25);
    // The lower bound matters as much as the upper: with no video stream all these values are 0
    // and the two limits above would pass.
    EXPECT_THAT (double (video["framesEncoded"]) / seconds, testing::AllOf (testing::Gt (0), testing::Le (17)));
    EXPECT_TRUE (hearEachOther (teacher, student));
}

TEST_F (WholeMeeting, ACameraSwitchedOnAgainGetsBackTheWholeOfItsLimit)
{
    startServer(); // before the processor is chosen, which its process would keep for good

    // On one processor the encoder's thread, once woken, reconfigures before the thread that woke it goes on.
    const OneProcessor oneProcessor;
    auto& teacher = host();
    auto& student = join();

    {
        // The camera thread is joined at the end of this scope. A late frame could otherwise
        // follow the nullptr below and switch the camera on again.
        const auto camera = showBusyPictures (teacher);
        ASSERT_TRUE (student.reaches (seesAPictureOfTheOther));
    }

    teacher.session.setCameraFrame (nullptr);
    ASSERT_TRUE (student.reaches ([] (const Snapshot& s) { return ! seesAPictureOfTheOther (s); }));

    const auto camera = showBusyPictures (teacher);
    ASSERT_TRUE (student.reaches (seesAPictureOfTheOther));

    // The target climbs with the estimate of the link, which ends above what the camera may have; there two samples agree.
    juce::var sampledAtUs;
    double target = 0, earlierTarget = -1;
    ASSERT_TRUE (teacher.reaches (
        [&] (const Snapshot& s)
        {
            // Snapshots may be looked at more often than statistics are sampled. Without this test
            // one sample would be compared with itself and agree at once.
            if (s.peerStats[0]["sampledAtUs"] != sampledAtUs)
            {
                sampledAtUs = s.peerStats[0]["sampledAtUs"];
                // The targets shift along: after samples of 150000, 240000 and 240000 the pair is
                // equal for the first time. The starting values 0 and -1 differ, so nothing agrees
                // before a sample is in.
                earlierTarget = std::exchange (target, double (outboundVideo (s)["targetBitrate"]));
            }

            return target > 0 && target == earlierTarget;
        }));

    EXPECT_THAT (target, testing::AllOf (testing::Gt (240'000 / 2), testing::Le (240'000)));
}

TEST_F (WholeMeeting, OneSideRestartsIceOnceWhenTheOnlyRelayRouteDies)
{
    const TurnServer turn;
    // The relay is offered over UDP alone, so there is no TCP route to move to as in the earlier
    // relay test.
    startServer (turn.meetingServerOptions ({ "udp" }));
    forceRelay = true;
    auto& teacher = host();
    auto& student = join();
    ASSERT_TRUE (hearEachOther (teacher, student));

    // The member with the smaller id is the one expected to restart; the other must show no
    // restart at all.
    const auto teacherLeads = teacher.id() < student.id();
    const auto &leader = teacherLeads ? teacher : student, &follower = teacherLeads ? student : teacher;
    const auto hasRestarted = [] (const Snapshot& s) { return s.peerDetails.endsWith ("ICE restarts=1"); };

    {
        // The outage lasts until the restart has been counted, then the filter goes and the same
        // restart has to succeed. A second one would turn the ending into "=2" and fail the check
        // below.
        const PacketFilter outage ("udp dport " + std::to_string (TurnServer::port));
        ASSERT_TRUE (leader.reaches (hasRestarted));
    }

    EXPECT_TRUE (leader.connectsTo (1));
    EXPECT_TRUE (hearEachOther (teacher, student));
    EXPECT_TRUE (hasRestarted (leader.snapshot()));
    EXPECT_FALSE (follower.snapshot().peerDetails.contains ("ICE restarts"));
}

TEST_F (WholeMeeting, AFrozenServerIsSurvivedUntilTheLeaseEnds)
{
    auto& teacher = host();
    auto& student = join();
    ASSERT_TRUE (hearEachOther (teacher, student));

    server->freeze();
    std::this_thread::sleep_for (5s);
    // Read while the server cannot answer, so a later deadline proves a renewal after the thaw.
    const auto deadlineWhileFrozen = student.bridge.leaseDeadlineNs.load();
    server->thaw();

    ASSERT_TRUE (waitUntil ([&] { return student.bridge.leaseDeadlineNs > deadlineWhileFrozen; }));
    ASSERT_TRUE (hearEachOther (teacher, student));

    server->freeze();
    EXPECT_TRUE (student.stopsHearing (teacher));
    ASSERT_TRUE (student.ends());
    EXPECT_EQ (student.snapshot().status, utf8 ("Связь с сервером потеряна. Встреча закрыта по тайм-ауту."));
    // The session may not give up early: by the time it has ended, its deadline must have passed.
    EXPECT_GE (steadyNowNs(), student.bridge.leaseDeadlineNs);
    server->thaw();
}

TEST_F (WholeMeeting, LeavingAtAnyStageLeaksNoThreadOrDescriptor)
{
    auto& teacher = addMember();
    auto& student = addMember();

    // The student leaves as soon as its snapshot meets the condition, which may be mid-connection.
    // A pointer to a field serves as a condition too: any value but zero or false meets it. Both
    // ends are awaited because the same two members meet again in the next call.
    const auto meetUntil = [&] (const std::function<bool (const Snapshot&)>& stage)
    {
        host (teacher);
        EXPECT_TRUE (join (student).reaches (stage));

        for (auto* member : { &student, &teacher })
        {
            member->session.leave (false);
            EXPECT_TRUE (member->ends());
            EXPECT_EQ (member->snapshot().stage, utf8 ("Отключено"));
        }
    };

    // The first meeting sets up what a process keeps for good.
    meetUntil (&Snapshot::connectedPeers);
    const auto threads = entriesIn ("/proc/self/task"), descriptors = entriesIn ("/proc/self/fd");

    for (int round = 0; round < 3; ++round)
    {
        meetUntil (&Snapshot::active);
        meetUntil (&Snapshot::live);
        meetUntil (&Snapshot::peerCount);
        meetUntil ([] (const Snapshot& s) { return s.peerDetails.contains ("remoteSDP=1"); });
        meetUntil (&Snapshot::connectedPeers);
    }

    // Threads may take a moment to disappear, so their number is waited for. Descriptors are
    // counted after that.
    EXPECT_TRUE (waitUntil ([&] { return entriesIn ("/proc/self/task") <= threads; }));
    EXPECT_LE (entriesIn ("/proc/self/fd"), descriptors);
}

} // namespace
} // namespace corvane::test
