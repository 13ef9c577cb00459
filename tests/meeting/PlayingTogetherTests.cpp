/*
 * Plays whole meetings through real sessions and checks what the others hear, see and log: a
 * shared metronome, keys, names, pictures and diagnostics. Where timing or sound in the headphones
 * matters, the participants are full engines on a simulated card or a guest program in its own
 * process; elsewhere they are the rig's lighter members. Nearly every step polls snapshots until a
 * condition holds, since changes take time to cross the meeting.
 */
#include "core/Text.h"
#include "meeting/MeetingInvite.h"
#include "meeting/MeetingRig.h"
#include "meeting/Musician.h"
#include "meeting/diagnostics/StoredLog.h"
#include "support/TempFolder.h"

#include <csignal>
#include <fstream>

namespace corvane::test
{
namespace
{
using Snapshot = MeetingSession::Snapshot;
using Participant = MeetingSession::Participant;

bool reaches (const MeetingSession& session, const std::function<bool (const Snapshot&)>& condition)
{
    return waitUntil ([&] { return condition (session.snapshot()); }, 60s);
}

/** Waits until the condition holds for one of the other participants. */
bool sees (const MeetingSession& session, const std::function<bool (const Participant&)>& condition)
{
    return reaches (
        session, [&] (const Snapshot& s)
        { return std::ranges::any_of (s.participants, [&] (auto& p) { return ! p.self && condition (p); }); });
}

/** Asks until the state is the meeting's, as a request is refused while a clock settles or another change waits. */
bool setMetronome (MeetingSession& session, const MetronomeState& wanted)
{
    // The condition also does the asking, on each poll that does not yet find the wanted state. A
    // change that is still pending counts as done, so a caller that needs it in force must wait
    // for the current state as well. Only playing and tempo are compared: a request that differs
    // in the numerator alone would be taken as done without being sent.
    return reaches (session,
                    [&] (const Snapshot& s)
                    {
                        const auto& latest = s.pending.revision > 0 ? s.pending : s.current;
                        const auto done = latest.playing == wanted.playing && latest.bpm == wanted.bpm;

                        if (! done && session.requestMetronome (wanted))
                            std::this_thread::sleep_for (300ms); // the host ignores a guest who asks more often

                        return done;
                    });
}

struct PlayingTogether : MeetingRig
{
    // A failed assertion here only returns from this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The invitation is read once the session is live and is what later
    // guests join with.
    void open (Musician& teacher)
    {
        startServer();
        ASSERT_TRUE (teacher.session.host (server->url(), false, "Teacher", "teacher", 0));
        ASSERT_TRUE (reaches (teacher.session, [] (const Snapshot& s) { return s.live; }));
        invitation = teacher.session.snapshot().inviteUrl;
    }

    const std::string guestProgram =
        platform::programFolder().getChildFile ("MeetingGuest").getFullPathName().toStdString();
    TempFolder temp;
};

TEST_F (PlayingTogether, ALateGuestWhoseClockIsHoursAheadFallsInOnABarAndFollowsATempoChange)
{
    // Five hours are 18,000 seconds, the figure handed to unshare. A bar is four beats of 250,000
    // us at 240 bpm.
    constexpr std::int64_t aheadUs = 5 * 3'600'000'000, barUs = 1'000'000;
    const auto withClockAhead = [&] (std::vector<std::string> command)
    {
        // A new time namespace applies only to children, hence the fork. Mapping to root lets an
        // ordinary user create it, and killing the child along with unshare keeps the guest from
        // outliving the test.
        command.insert (command.begin(), { "--map-root-user", "--fork", "--kill-child", "--time", "--monotonic",
                                           std::to_string (aheadUs / 1'000'000) });
        return platform::ChildProcess::Options { .program = "unshare",
                                                 .arguments = command,
                                                 .outputFile = temp.path ("heard") };
    };

    if (runProgram (withClockAhead ({ "true" })).exitCode != 0)
        GTEST_SKIP() << "this user may not create a time namespace";

    Musician teacher;
    ASSERT_NO_FATAL_FAILURE (open (teacher));
    ASSERT_TRUE (setMetronome (teacher.session, { .bpm = 240.0, .playing = true }));
    ASSERT_TRUE (waitUntil ([&] { return ! teacher.onsetsUs().empty(); }));

    // Started only after the teacher has been heard clicking, so the guest has to join a run that
    // is already under way.
    const auto guest = startProgram (withClockAhead ({ guestProgram, invitation.toStdString() }));
    std::vector<std::int64_t> guestClicks;
    std::int64_t displayedErrorUs = 0;

    // Reads the guest's output again from the beginning each time and moves its onsets back onto
    // this process's clock. The displayed error is left at the one from the last line read.
    const auto guestClicksAfter = [&] (std::int64_t timeUs)
    {
        std::ifstream heard (temp.path ("heard"));
        guestClicks.clear();

        for (std::int64_t onsetUs = 0; heard >> onsetUs >> displayedErrorUs;)
            guestClicks.push_back (onsetUs - aheadUs);

        return ! guestClicks.empty() && guestClicks.back() > timeUs;
    };

    ASSERT_TRUE (waitUntil ([&] { return guestClicksAfter (0); }, 60s)) << temp.file ("heard").loadFileAsString();
    // Taken before the tempo change, which replaces the current state and with it the start of
    // this run.
    const auto runStartUs = teacher.session.snapshot().current.startUs;
    const auto askedUs = steadyNowUs();
    ASSERT_TRUE (setMetronome (teacher.session, { .bpm = 170.0, .numerator = 3, .playing = true }));
    // A pending change already satisfies setMetronome, but the start time read next must be that
    // of the new run.
    ASSERT_TRUE (reaches (teacher.session, [] (const Snapshot& s) { return s.current.bpm == 170.0; }));

    const auto changeUs = teacher.session.snapshot().current.startUs;
    // The new tempo has to begin on a bar line of the old run: with a start at 10,000,000 us,
    // 13,000,000 fits and 13,250,000 does not.
    EXPECT_EQ ((changeUs - runStartUs) % barUs, 0);
    EXPECT_GE (changeUs, askedUs + 2'000'000);
    // Two seconds at 170 bpm hold five full beats of about 353,000 us, so both lists contain
    // clicks from after the change.
    ASSERT_TRUE (waitUntil ([&] { return guestClicksAfter (changeUs + 2 * barUs); }));
    ASSERT_TRUE (waitUntil ([&] { return teacher.onsetsUs().back() > changeUs + 2 * barUs; }));

    // Both are held to the host's beat grid, not to each other, since a stalled machine may skip a click.
    const auto offBeatUs = [&] (std::int64_t clickUs)
    {
        // The remainder is the signed distance to the nearest beat. At 240 bpm a click 490,000 us
        // into the run gives -10,000, thus 10,000 us off, and not 240,000 after the beat before.
        return std::abs (clickUs < changeUs ? std::remainder (double (clickUs - runStartUs), 60.0e6 / 240.0)
                                            : std::remainder (double (clickUs - changeUs), 60.0e6 / 170.0));
    };

    constexpr double clickRiseUs = 500.0;
    // With a displayed error of 1,000 us the guest may be off by 1,000 + 5,000 - 500 = 5,500 us.
    // The teacher's own clicks are held to 500.
    const auto toleranceUs = double (displayedErrorUs + Musician::blockUs) - clickRiseUs;
    // Being on a beat is not enough for the first click: one on the second beat of a bar would be
    // 250,000 us off here.
    EXPECT_LE (std::abs (std::remainder (double (guestClicks.front() - runStartUs), barUs)), toleranceUs);

    for (const auto clickUs : teacher.onsetsUs())
        EXPECT_LE (offBeatUs (clickUs), clickRiseUs) << clickUs - changeUs;

    for (const auto clickUs : guestClicks)
        EXPECT_LE (offBeatUs (clickUs), toleranceUs) << clickUs - changeUs;
}

TEST_F (PlayingTogether, KeysAreSeenButNotHeardAndClearWhenTheirPlayerFreezes)
{
    Musician teacher;
    ASSERT_NO_FATAL_FAILURE (open (teacher));
    const auto guest = startProgram ({ guestProgram, { invitation.toStdString() } });

    // Waiting for more than 25 accepted events gives the keys time to be heard, if they were going
    // to be, before silence is checked.
    ASSERT_TRUE (sees (teacher.session, [] (auto& p) { return p.heldNotes[60] > 0 && p.midiAccepted > 25; }));
    EXPECT_TRUE (teacher.onsetsUs().empty());

    // A stopped process sends nothing but does not leave either, so the teacher must notice the
    // silence by itself.
    kill (guest->id(), SIGSTOP);
    // An expectation and not an assertion, so that the guest is resumed even if this fails.
    EXPECT_TRUE (sees (teacher.session, [] (auto& p) { return p.notesStale && p.displayNotes[60] == 0; }));
    kill (guest->id(), SIGCONT);
    EXPECT_TRUE (sees (teacher.session, [] (auto& p) { return p.heldNotes[60] > 0; }));
}

TEST_F (PlayingTogether, InARhythmCheckTheListenerHearsThePerformersClickInPlaceOfItsOwn)
{
    Musician teacher;
    // Optional, so that the student can leave in the middle of the test by being destroyed.
    std::optional<Musician> student (std::in_place);
    ASSERT_NO_FATAL_FAILURE (open (teacher));
    ASSERT_TRUE (student->session.join (invitation, false, "Student", "student", 0));
    ASSERT_TRUE (setMetronome (student->session, { .bpm = 240.0, .playing = true }));

    // References, so each poll reads the engine's present state. The student's must not be read
    // after the reset below.
    const auto &teacherClicks = teacher.engine.meters.clickPlaying,
               &studentClicks = student->engine.meters.clickPlaying;
    ASSERT_TRUE (waitUntil ([&] { return teacherClicks && studentClicks; }));
    ASSERT_TRUE (teacher.session.selectRhythmPerformer (student->session.snapshot().participants[0].id));
    ASSERT_TRUE (waitUntil ([&] { return ! teacherClicks && studentClicks; }));

    // The teacher's own click is off by now, so further onsets in its headphones have to come from
    // the student. Five of them take a little over a second at 240 bpm.
    const auto heardBefore = teacher.onsetsUs().size();
    EXPECT_TRUE (waitUntil ([&] { return teacher.onsetsUs().size() > heardBefore + 4; }));
    EXPECT_FALSE (teacherClicks);

    // The student started the run, so it ends with the student's leaving.
    student.reset();
    EXPECT_TRUE (reaches (teacher.session,
                          [] (const Snapshot& s) { return ! s.current.playing && s.rhythmPerformer.isEmpty(); }));

    teacher.session.leave (true);
    ASSERT_TRUE (reaches (teacher.session, [] (const Snapshot& s) { return ! s.active; }));
    EXPECT_FALSE (teacher.engine.bridge.metronome.tryLoad()->meetingMetronome);
}

TEST_F (PlayingTogether, NameAvatarCameraAndBriefKeysReachEveryone)
{
    auto &teacher = host(), &ann = join(), &bob = join();
    // Both others must be connected before the name, picture and keys are sent.
    ASSERT_TRUE (ann.connectsTo (2));
    ASSERT_TRUE (ann.session.rename (utf8 ("Аня 🎵")));
    ann.session.setAvatar ("lomira");

    // The key is never held, and the camera gives a red picture, for as long as we look.
    const auto red = [&]
    {
        auto picture =
            std::make_shared<VideoPicture> (VideoPicture { .width = 320, .height = 240, .timeUs = steadyNowUs() });
        // Three bytes a pixel, 230,400 in all; only the first of each three is set, which makes
        // the picture red.
        picture->rgb.resize (320 * 240 * 3);

        for (std::size_t i = 0; i < picture->rgb.size(); i += 3)
            picture->rgb[i] = 255;

        return picture;
    };

    // Each poll strikes the key and sends a fresh picture before it looks, as either may have
    // lapsed since the last one. The struck key has to show at full strength while it is not held,
    // and the colour need only be close to red.
    for (const auto* other : { &teacher, &bob })
        EXPECT_TRUE (sees (other->session,
                           [&] (const Participant& p)
                           {
                               ann.bridge.noteStruck (72, steadyNowUs());
                               ann.session.setCameraFrame (red());

                               return p.name == utf8 ("Аня 🎵") && p.avatar == "lomira" && p.role == "student"
                                      && p.sounding && p.displayNotes[72] == 100 && p.heldNotes[72] == 0 && p.cameraOn
                                      && p.picture != nullptr && p.picture->rgb[0] > 200 && p.picture->rgb[1] < 50;
                           }));

    ann.session.setCameraFrame (nullptr);

    // Matched by id, since the other participants have no camera on and would satisfy the rest at
    // once.
    for (const auto* other : { &teacher, &bob })
        EXPECT_TRUE (sees (other->session,
                           [id = ann.id()] (auto& p) { return p.id == id && ! p.cameraOn && p.picture == nullptr; }));
}

TEST_F (PlayingTogether, LeavesEachAnAnonymousLogWithRealFigures)
{
    DiagnosticLog log (temp.file ("Logs"), DiagnosticLog::defaultMaxFileBytes);
    const auto session = log.beginSession (true, "1.2.3", 4);
    auto &teacher = host(), &student = addMember();
    // Set before joining, so that the log also gets what the session reports while it connects.
    student.session.setDiagnosticSink ([&] (auto, auto type, const auto& fields)
                                       { log.record (session, type, fields); });
    join (student);

    // The log is later searched for more than 300 audio packets, so at least that many must have
    // arrived before leaving.
    EXPECT_TRUE (student.reaches ([] (const Snapshot& s)
                                  { return s.receptionAvailable && s.packetsReceived > 300 && s.clockReady; }));
    MeetingInvite invite;
    EXPECT_TRUE (parseMeetingInvite (invitation, invite));
    // Gathered while the student is still in the meeting, because an id is read from the present
    // snapshot. The last two entries would betray a loopback address.
    const juce::StringArray secrets (teacher.name, student.name, teacher.id(), student.id(), invite.room, invite.key,
                                     "127.0.0", "::1");

    student.session.leave (false);
    // The sink writes into this log session, so the meeting has to be over before the log session
    // is closed and exported.
    ASSERT_TRUE (student.ends());
    log.endSession (session, DiagnosticLog::EndReason::left);
    ASSERT_EQ (exportAndWait (log, log.sessionFile(), temp.file ("export.zip")), "");

    // Taken from the teacher's records and looked for in the student's log: both ends must name
    // their connection alike, so that two logs can be matched without names or ids.
    const auto correlation =
        teacher.records (DiagnosticLog::Event::connection).front().fields["correlation"].toString();

    // The stored log and its export must both pass, for the figures as well as for the secrets.
    for (const auto& zip : { log.sessionFile(), temp.file ("export.zip") })
    {
        const auto text = unzip (zip, "meeting.jsonl");
        // The lines are parsed once for each archive. Every condition may be met by a different
        // record, but all parts of one condition must hold in the same record.
        const auto has = [records = parseLines (text)] (const std::function<bool (const juce::var&)>& condition) {
            return std::ranges::any_of (records,
                                        [&] (const juce::var& record) { return condition (record["fields"]); });
        };

        EXPECT_TRUE (
            has ([] (auto& f) { return f["media"] == "audio" && f["direction"] == "in" && (int) f["packets"] > 300; }));
        EXPECT_TRUE (has ([] (auto& f) { return f.hasProperty ("rttMs") && (int) f["midiAccepted"] > 0; }));
        EXPECT_TRUE (has ([] (auto& f) { return f["route"] == "direct" && (int) f["bytesSent"] > 0; }));
        EXPECT_TRUE (has ([&] (auto& f) { return f["correlation"] == correlation; }));

        for (const auto& secret : secrets)
            EXPECT_FALSE (unzip (zip, "*").contains (secret)) << secret;
    }
}
} // namespace
} // namespace corvane::test
