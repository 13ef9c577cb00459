/*
 * Plays whole meetings in simulated time and checks what the members tell each other and show.
 * Input enters as a member's commands, as changed facts of a link, or as a message handed straight
 * to a link, bypassing its sender. Calling run lets the given milliseconds pass, after which the
 * tests read snapshots, audio blocks, the view of a partner and the messages sent. Clocks of the
 * members lie hours apart, so a time passed on without conversion shows up at once.
 */
#include "JsonLiteral.h"
#include "SimulatedMeeting.h"
#include "meeting/messages/MetronomeMessages.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
constexpr std::int64_t hourUs = 3'600'000'000;

// SimulatedMeeting is a base so that it is complete before the member initialisers call join.
struct EnsembleOfThree : testing::Test, SimulatedMeeting
{
    // Quotes the revision now playing, not a pending one, so a request made while another change
    // is pending is out of date. Static, because a test without this fixture uses it too.
    static void request (Member& member, double bpm, bool playing = true)
    {
        const auto revision = juce::int64 { member.snapshot().current.revision };
        member.commands.push_back (makeJsonObject ({ { "type", "metro" },
                                                     { "command", metronomeToVar ({ .bpm = bpm, .playing = playing }) },
                                                     { "expectedRevision", revision } }));
    }

    static void choosePerformer (Member& member, const juce::String& id)
    {
        member.commands.push_back (makeJsonObject ({ { "type", "rhythm" }, { "rhythmPerformer", id } }));
    }

    // The first second lets the clocks settle; the 2.5 s after the request outlast the lead, so
    // the run is current on return.
    void startMetronome (Member& starter)
    {
        run (1000);
        request (starter, 120.0);
        run (2500);
    }

    auto roles() const { return std::tuple (host.block().rhythmRole, ann.block().rhythmRole, bob.block().rhythmRole); }

    // Announces neither video nor compact formats; tests add the members they need.
    const juce::var plainProfile = json (R"({"type":"profile","name":"Old","role":"teacher"})");
    Member& host = join ("h");
    Member& ann = join ("a", 5 * hourUs);
    Member& bob = join ("b", -7 * hourUs);
};

TEST_F (EnsembleOfThree, IntroducesItselfOnceTheChannelsOpenAndAgainAfterEachChange)
{
    // Closing one end is enough: the host then shows a placeholder name built from the id and
    // sends no notes.
    ann.link (host).open = false;
    run (500);
    EXPECT_EQ (host.sees (ann).name, utf8 ("Участник aaaa"));
    EXPECT_EQ (host.sees (ann).role, "musician");
    EXPECT_FALSE (host.snapshot().metronomeReady);
    EXPECT_TRUE (host.link (ann).sentOfType ("notes").empty());

    ann.link (host).open = true;
    run (100);
    EXPECT_TRUE (host.snapshot().metronomeReady && host.sees (ann).liveReady
                 && host.link (ann).partner.isVideoAgreed());

    ann.commands = { json (R"({"type":"profile","name":" Аня 🎵 "})") };
    run (100);
    // Equals the previous name once that is trimmed, so it must not cause another announcement.
    ann.commands = { json (R"({"type":"profile","name":"Аня 🎵"})") };
    run (100);
    ann.appearance = { 3, std::make_shared<VideoPicture>() };
    run (1000);

    for (const auto& seen : { host.sees (ann), bob.sees (ann), ann.sees (ann) })
        EXPECT_EQ (std::tuple (seen.name, seen.avatar, seen.cameraOn), std::tuple (utf8 ("Аня 🎵"), "kalvor", true));

    // One on opening, one for the name and one for the avatar.
    EXPECT_EQ (ann.link (host).sentOfType ("profile").size(), 3u);
    EXPECT_EQ (ann.link (host).sentOfType ("camera-state").size(), 2u);
    EXPECT_TRUE (allCorrelate());
}

TEST_F (EnsembleOfThree, SpeaksToEachPartnerInTheFormItsProfileAllows)
{
    // A frozen ann sends no profile of her own that could replace the ones handed in below.
    ann.frozen = true;
    auto& link = host.link (ann);

    // The number 1 does not count as true, and V2 means nothing without compactNotes. A profile
    // replaces the earlier one as a whole: the third lacks compactClock, so pings return to JSON.
    for (const auto& [flags, notesStart, pingStart] :
         { std::tuple (R"({"compactNotes":1,"compactNotesV2":true})", "{\"ty", "{\"ty"),
           std::tuple (R"({"compactNotes":true,"compactClock":true})", "QNT1", "QCK1"),
           std::tuple (R"({"compactNotes":true,"compactNotesV2":true})", "QNT2", "{\"ty") })
    {
        link.receive (with (plainProfile, flags));
        run (200);
        EXPECT_EQ (std::string (link.sentOfType ("notes").back().bytes.begin(), 4), notesStart);
        EXPECT_EQ (std::string (link.sentOfType ("clock-ping").back().bytes.begin(), 4), pingStart);
    }

    EXPECT_TRUE (link.sentOfType ("camera-state").empty() && link.sentOfType ("video-ready").empty());
    EXPECT_FALSE (host.snapshot().rhythmAvailable);
}

TEST_F (EnsembleOfThree, IgnoresMalformedControlMessages)
{
    ann.frozen = true;
    auto& link = host.link (ann);
    link.receive (plainProfile);
    link.receive (json (R"({"type":"camera-state","enabled":true})")); // without having announced video
    // An avatar of the wrong type is shown as none.
    link.receive (with (plainProfile, R"({"video":true,"avatar":5})"));

    // None of these may change what the first profile set. The name consists solely of an
    // invisible direction mark, and a mute is a member's own command, not something a partner can
    // send.
    for (const auto* text :
         { R"({"type":"profile","name":"New","role":"admin"})",
           R"({"type":"profile","name":"\u202e","role":"student"})", R"({"type":"camera-state","enabled":1})",
           R"({"type":"video-ready","bundled":true})", R"({"type":"video-ready","bundled":null})",
           R"({"type":"clock-ping","t0":"1"})",
           R"({"type":"mute","peer":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","muted":true})", R"({"type":[]})" })
        link.receive (json (text));

    run (100);
    const auto seen = host.sees (ann);
    EXPECT_EQ (std::tuple (seen.name, seen.avatar, seen.cameraOn, seen.muted), std::tuple ("Old", "", false, false));
    EXPECT_FALSE (link.partner.isVideoAgreed());
    // Ann is frozen, so a pong could only have answered the malformed ping.
    EXPECT_TRUE (link.sentOfType ("clock-pong").empty());
}

TEST_F (EnsembleOfThree, SendsNothingOverABackedUpChannelOrAfterTheLease)
{
    run (1000);
    // The limit for notes is inclusive: 4096 bytes waiting still let them through, 4097 do not.
    host.link (ann).backlog = 4097;
    host.link (bob).backlog = 4096;
    host.link (ann).sent.clear();
    host.appearance.avatarIndex = 1;
    run (1100);
    EXPECT_EQ (host.link (ann).sent.size(), 1u) << "only the profile, as the control channel allows more";
    EXPECT_TRUE (ann.sees (host).notesStale && ! bob.sees (host).notesStale);

    // With the lease run out the host falls silent towards everyone and its audio leaves the
    // shared metronome.
    host.bridge.leaseDeadlineNs = 0;
    host.link (bob).sent.clear();
    run (1000);
    EXPECT_TRUE (host.link (bob).sent.empty());
    EXPECT_FALSE (host.block().meetingMetronome);
}

TEST_F (EnsembleOfThree, ShowsHeldKeysFlashesEachStrikeOnceAndReleasesAFrozenPlayer)
{
    run (1000);
    HeldVelocities held {};
    held[60] = 90;
    ann.bridge.heldVelocity.store (held);

    for (int strike = 0; strike < 2; ++strike)
    {
        // Key 72 is not among the held ones, so only the strike can light it.
        ann.bridge.noteStruck (72, ann.nowUs());
        int litMs = 0;

        // Counts the milliseconds lit. Notes are repeated many times within these 400 ms, and a
        // repeat that lit the key again would push the count above 80.
        for (int ms = 0; ms < 400; ++ms, run (1))
            litMs += bob.sees (ann).displayNotes[72] == 100;

        EXPECT_EQ (litMs, 80);
    }

    EXPECT_EQ (bob.sees (ann).heldNotes, held);
    ann.frozen = true;
    // Held keys survive 900 ms of silence but not 1050, so a lost partner leaves no key stuck.
    run (900);
    EXPECT_EQ (bob.sees (ann).displayNotes, held);
    run (150);
    EXPECT_EQ (bob.sees (ann).displayNotes, HeldVelocities {});
    EXPECT_TRUE (bob.sees (ann).notesStale);
}

TEST_F (EnsembleOfThree, CountsOvertakenLateAndInvalidNotes)
{
    // Stamps the message in ann's clock; a negative age lies in her future.
    const auto tell = [&] (std::int64_t sequence, std::int64_t ageUs)
    { host.link (ann).receive (notesToVar ({ .sequence = sequence, .sentUs = ann.nowUs() - ageUs })); };

    tell (1, hourUs);
    EXPECT_EQ (host.sees (ann).midiAccepted, 1u) << "without a clock estimate nothing is late";

    run (1000);
    // No time passes between the two readings, so ann's own notes cannot disturb the differences.
    const auto before = host.sees (ann);
    // Numbers from 1000 up are far beyond those ann has reached herself. An age of 400 ms is
    // accepted, then 999 is overtaken, 700 ms is too old and 400 ms ahead too early.
    tell (1000, 400'000);
    tell (999, 0);
    tell (1001, 700'000);
    tell (1002, -400'000);
    host.link (ann).receive (json (R"({"type":"notes","sequence":2000})"));

    const auto after = host.sees (ann);
    EXPECT_EQ (after.midiAccepted - before.midiAccepted, 1u);
    EXPECT_EQ (after.midiRejectedSequence - before.midiRejectedSequence, 1u);
    // A message refused for its age still advances the sequence to 1002; the malformed 2000 does
    // not.
    EXPECT_EQ (std::tuple (after.midiRejectedAge, after.midiRejectedInvalid, after.notesSequence),
               std::tuple (2u, 1u, 1002));
}

TEST_F (EnsembleOfThree, RepeatsItselfLessToADistantPartnerButTellsChangesAtOnce)
{
    auto &near = host.link (ann), &far = host.link (bob);
    far.facts.rttMs = 900.0;
    run (1000);
    near.sent.clear();
    far.sent.clear();
    run (8000);
    // Over 8 s that is one message every 40 ms for the near partner and every 160 ms for the far
    // one; pings go out every 500 ms.
    EXPECT_EQ (near.sentOfType ("notes").size(), 200u);
    EXPECT_EQ (far.sentOfType ("notes").size(), 50u);
    EXPECT_EQ (near.sentOfType ("clock-ping").size(), 16u);

    for (std::size_t key = 0; key < 4; ++key)
    {
        host.bridge.noteStruck (key, host.nowUs());
        // Shorter than the 160 ms between repeats, so waiting for the next repeat would miss some
        // of the four strikes.
        run (50);
        EXPECT_EQ (bob.sees (host).displayNotes[key], 100) << key;
    }
}

TEST_F (EnsembleOfThree, SharesOneBeatGridAcrossClocksHoursApart)
{
    run (200);
    EXPECT_EQ (ann.snapshot().metronomeStatus, utf8 ("Синхронизация часов… щелчок ожидает готовности"));
    startMetronome (ann);
    request (bob, 90.0);
    auto& late = join ("l", hourUs);
    run (1500);

    const auto decided = host.snapshot();
    // At 120 bpm a bar of four lasts 2 s. Bob asks within the first bar, and the lead of about 2 s
    // carries the change past the second bar line to the one at 4 s.
    EXPECT_EQ (decided.pending.startUs - decided.current.startUs, 4'000'000);
    EXPECT_EQ (decided.metronomeStatus, utf8 ("Часы: сетевая оценка ±0.0 ms"));
    // The host's clock is the reference, so it has nobody to ping and no sample that could age.
    EXPECT_TRUE (decided.clockPeerId.isEmpty() && decided.pingsSent == 0 && decided.clockSampleAgeUs == 0);

    for (auto* guest : { &ann, &bob, &late })
    {
        const auto block = guest->block();
        EXPECT_EQ (std::tuple (block.currentMetronome, block.pendingMetronome),
                   std::tuple (decided.current, decided.pending));
        // The offset converts the guest's time to the host's: a clock 5 h ahead needs -5 h. It is
        // exact because the simulated delays are equal both ways.
        EXPECT_EQ (block.clockOffsetUs, (double) -guest->clockOffsetUs);
        EXPECT_TRUE (block.clockReady && block.meetingMetronome && block.clockValidUntilUs > guest->nowUs());
        EXPECT_EQ (std::tuple (guest->snapshot().starterId, guest->snapshot().clockPeerId),
                   std::tuple (ann.id, host.id));
        EXPECT_NEAR (guest->snapshot().clockErrorMs, 10.0, 2.6);
    }

    // Stops just short of the change, where the old tempo must still hold; one more tick has to
    // bring the new one.
    run ((decided.pending.startUs - host.nowUs()) / 1000 - 1);
    EXPECT_EQ (bob.snapshot().current.bpm, 120.0);
    run (tickUs / 1000);
    EXPECT_EQ (std::tuple (bob.snapshot().current, late.snapshot().current),
               std::tuple (decided.pending, decided.pending));
}

TEST_F (EnsembleOfThree, LetsOnlyTheStarterStopUntilTheStarterIsGone)
{
    startMetronome (ann);
    request (host, 120.0, false);
    request (bob, 120.0, false);
    // Longer than the lead plus a bar, so a stop that was wrongly granted would have taken effect
    // by now.
    run (5000);
    EXPECT_TRUE (bob.snapshot().current.playing);

    host.ensemble.remove (ann.id, host.nowUs());
    // The stop waits for a bar line: up to 2 s of lead and 2 s of bar, plus the time to reach bob.
    run (4100);
    EXPECT_FALSE (host.snapshot().current.playing || bob.snapshot().current.playing);
    EXPECT_EQ (bob.snapshot().starterId, "");
}

TEST_F (EnsembleOfThree, ConsidersAGuestsRequestsOnlyAQuarterOfASecondApart)
{
    run (1000);
    auto& fromBob = host.link (bob);
    // Revision 99 does not exist, so the request changes no schedule; the time stamp alone shows
    // that it was considered.
    const auto metro = makeJsonObject (
        { { "type", "metro-request" }, { "command", metronomeToVar ({ .bpm = 90.0 }) }, { "expectedRevision", 99 } });
    const auto rhythm = makeJsonObject ({ { "type", "rhythm-request" }, { "rhythmPerformer", "" } });

    for (const auto& [message, stamp] : { std::pair (metro, &fromBob.partner.lastMetroRequestUs),
                                          std::pair (rhythm, &fromBob.partner.lastRhythmRequestUs) })
    {
        fromBob.receive (message);
        const auto firstUs = *stamp;
        EXPECT_EQ (firstUs, host.nowUs());

        run (249);
        fromBob.receive (message);
        // A request that comes too soon leaves the stamp alone, so impatient repeats do not
        // prolong the wait.
        EXPECT_EQ (*stamp, firstUs) << message["type"].toString();

        run (1);
        // Spoils whichever of the two fields the message uses. The intact one that follows in the
        // same instant must still be considered.
        fromBob.receive (with (message, R"({"command":5,"rhythmPerformer":5})"));
        EXPECT_EQ (*stamp, firstUs) << "a malformed request does not count";
        fromBob.receive (message);
        EXPECT_EQ (*stamp, firstUs + 250'000) << message["type"].toString();
    }
}

TEST_F (EnsembleOfThree, NeverTakesAGuestForTheHost)
{
    // Bob's claim in his own profile must count for nothing; who is host does not depend on it.
    ann.link (bob).receive (with (plainProfile, R"({"host":true,"diagnosticTag":"ffffffffffffffffffffffffffffffff"})"));
    run (1000);

    const auto playing = metronomeToVar ({ .revision = 9, .playing = true, .runId = 9 });
    const auto state = makeJsonObject ({ { "type", "metro-state" },
                                         { "current", playing },
                                         { "pending", metronomeToVar ({}) },
                                         { "starterId", bob.id } });
    ann.link (bob).receive (state);
    host.link (bob).receive (state);
    // Ann is a guest as well, so she must not decide on a request.
    ann.link (bob).receive (
        makeJsonObject ({ { "type", "metro-request" }, { "command", playing }, { "expectedRevision", 0 } }));
    run (3000);

    EXPECT_EQ (std::tuple (ann.snapshot().current.revision, host.snapshot().current.revision), std::tuple (0, 0));
    EXPECT_TRUE (allCorrelate());
    EXPECT_FALSE (ann.sees (bob).host);

    // Shows that the sender, not the content, was the reason for the refusals above.
    ann.link (host).receive (state);
    EXPECT_TRUE (ann.snapshot().current.playing) << "the same message is obeyed from the host";
    // Replays the first state the host sent, whose revision lies behind the 9 now in force.
    ann.link (host).receive (host.link (ann).sentOfType ("metro-state").front().open());
    EXPECT_TRUE (ann.snapshot().current.playing) << "but an old one is not";
}

TEST_F (EnsembleOfThree, GivesEachItsRoleInARhythmCheck)
{
    using enum RhythmRole;

    startMetronome (host);
    choosePerformer (bob, ann.id);
    run (200);
    choosePerformer (bob, host.id); // too soon after the first
    run (200);
    EXPECT_EQ (roles(), std::tuple (listener, performer, listener));

    bob.commands = { makeJsonObject ({ { "type", "mute" }, { "peer", ann.id }, { "muted", true } }) };
    // The host no longer counts bob as connected, so choosing him fails and ann stays the
    // performer; bob, who has muted her, gets no role.
    host.link (bob).facts.connected = false;
    choosePerformer (host, bob.id);
    run (200);
    EXPECT_EQ (roles(), std::tuple (listener, performer, none));

    // A performer who leaves ends the check for all, and the remaining guest hears of it.
    host.ensemble.remove (ann.id, host.nowUs());
    run (600);
    EXPECT_EQ (std::tuple (host.block().rhythmRole, bob.snapshot().rhythmPerformer), std::tuple (none, ""));
}

TEST_F (EnsembleOfThree, ShowsOnlyAFreshPictureAndRecentSound)
{
    auto& facts = host.link (ann).facts;
    ann.appearance.picture = facts.picture = std::make_shared<VideoPicture> (VideoPicture { .timeUs = host.nowUs() });
    facts.audioLevel = 0.01f;
    facts.lastAudioUs = host.nowUs();
    run (200);
    EXPECT_TRUE (host.sees (ann).picture != nullptr && host.sees (ann).sounding);
    // Together with the 200 ms above this makes 2001 ms since the picture and the last sound.
    run (1801);
    EXPECT_TRUE (host.sees (ann).picture == nullptr && ! host.sees (ann).sounding);

    // The level ann reports herself counts too, though the sound received from her is long past. A
    // value above 1 does not spoil it.
    ann.bridge.sendLevel = 1.5f;
    run (100);
    EXPECT_TRUE (host.sees (ann).sounding);
}

TEST (Ensemble, HasNoSharedMetronomeUnlessTheServerNamesTheHost)
{
    SimulatedMeeting meeting;
    meeting.serverNamesHost = false;
    auto &host = meeting.join ("h"), &guest = meeting.join ("g");
    meeting.run (1000);
    EnsembleOfThree::request (host, 120.0);
    EnsembleOfThree::request (guest, 120.0);
    meeting.run (1000);

    EXPECT_FALSE (host.block().meetingMetronome || host.block().pendingMetronome.playing);
    // The guest does not even ask, as there is no host who could decide.
    EXPECT_TRUE (guest.link (host).sentOfType ("metro-request").empty());
    EXPECT_EQ (guest.snapshot().metronomeStatus, utf8 ("Общий метроном: требуется обновление Linux-сервера"));
}
} // namespace
} // namespace corvane::test
