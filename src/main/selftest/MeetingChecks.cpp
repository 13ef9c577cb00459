/*
 * Puts the main window into invented meeting states and checks which controls are enabled, what
 * their buttons say and which clicks the engine mutes. Most checks write into
 * main.meetingSnapshot, have the window refreshed and read the controls and atomics back.
 * checkSharedMetronome prepares one running metronome that its two helpers then alter step by
 * step, the second one relying on the mode in which the first one leaves off. checkJoinedControls
 * likewise expects its caller to have set up an admitted meeting. What a check saves at its start
 * it puts back at its end, so that the next one finds the same snapshot and texts.
 */
#include "core/Text.h"
#include "main/SettingsKeys.h"
#include "main/selftest/LayoutSelfTest.h"

namespace corvane
{
using namespace selftest;

namespace
{
// These two ids just have to differ: comparing one of them with starterId decides whether the
// metronome counts as this user's own.
constexpr auto ownId = "local-test", othersId = "remote-starter";

/** No server answers under ".test". */
juce::String invitationMadeOf (const char* letter)
{
    // The letter "a" gives a run of 32 of them as both room and key, so links made of different
    // letters can't be mistaken for one another.
    const auto token = juce::String::repeatedString (letter, 32);
    return "https://layout.corvane.test/#room=" + token + "&key=" + token;
}
} // namespace

void LayoutSelfTest::checkJoinGuards()
{
    auto& meeting = main.meeting;
    const auto invitation = meeting.invitationField.getText();
    const auto lastStatus = main.lastStatus, statusLine = main.statusBar.statusLabel.getText();

    // The text is set without a change message, so the buttons stay as they were until
    // updateControls runs.
    meeting.invitationField.setText ({}, false);
    main.updateControls();
    expect (! meeting.joinButton.isEnabled());

    // There is deliberately no updateControls after this text: the join button is still disabled
    // from the empty field, and Enter has to judge what the field holds now. The status is cleared
    // first, so a refusal found afterwards must come from this key press.
    meeting.invitationField.setText ("incomplete-invite", false);
    main.lastStatus.clear();
    meeting.invitationField.onReturnKey();
    expect (main.lastStatus.startsWith (utf8 ("Проверка приглашения:")) && isInactive());
    reportCheckpoint ("Enter validates current link before button refresh");

    // A text of our own, since a second refusal would leave the first one's looking untouched.
    const auto untouched = main.lastStatus = "test status";
    setAudioStartPending (true);
    // The click helper calls the handler even if the button is disabled, so this proves that the
    // handlers themselves refuse while audio is being prepared, not just that the buttons are
    // greyed out.
    click (meeting.createButton);
    click (meeting.joinButton);
    expect (main.audioStartPending && main.lastStatus == untouched && isInactive());
    reportCheckpoint ("meeting actions guarded during audio preparation");

    setAudioStartPending (false);
    main.lastStatus = lastStatus;
    main.setStatusLine (statusLine);
    meeting.invitationField.setText (invitation, false);
    main.updateControls();
}

void LayoutSelfTest::checkSharedMetronome()
{
    // This is a copy, taken before the scope below overwrites the live, pending and current fields
    // and adds a participant.
    const auto before = main.meetingSnapshot;
    const bool wasDisabled = main.settings.getBoolValue (SettingsKey::metronomeDisabled);
    const auto sound = currentSound();
    {
        // Both mute atomics get their values back at the closing brace, before the stored setting
        // and then the snapshot are restored.
        const Restored muted (engine.controls.clickMuted);
        const Restored mutedRun (engine.controls.clickMutedRunId);

        auto& snapshot = main.meetingSnapshot;
        snapshot.live = snapshot.starterKnown = true;
        // Revision and run start out equal at 41. The checks later raise the revision alone for a
        // change of tempo, and both together for a new start.
        snapshot.current = { .revision = 41, .startUs = 1, .playing = true, .runId = 41 };
        snapshot.pending = {};
        snapshot.starterId = othersId;

        // The reference stays good only while nothing else is added to participants. The same id
        // is used as starterId in checkMetronomeOwnership to turn this user into the starter.
        auto& self = snapshot.participants.emplace_back();
        self.id = ownId;
        self.self = true;

        checkPersonalPlayback();
        reportCheckpoint ("metronome personal playback modes");

        checkMetronomeOwnership();
        expect (currentSound() == sound);
        reportCheckpoint ("metronome ownership/availability");
    }

    main.settings.setValue (SettingsKey::metronomeDisabled, wasDisabled);
    showMeeting (before);
}

/** Somebody else started it, so this user can silence only their own clicks. */
void LayoutSelfTest::checkPersonalPlayback()
{
    auto& button = main.metronome.metronomeButton;
    auto& shared = main.meetingSnapshot.current;
    const auto& muted = engine.controls.clickMuted;
    const auto& mutedRun = engine.controls.clickMutedRunId;

    main.setMetronomePlayback (ClickMode::audible);
    expect (! main.startedSharedMetronome() && reads (button, "Выключить у меня"));

    // The first click mutes and stores that choice, the second one undoes the mute, and
    // shared.playing stays true both times because the others must go on hearing the metronome.
    click (button);
    expect (muted && isStored (SettingsKey::metronomeDisabled, true) && shared.playing);
    click (button);
    expect (! muted && mutedRun != shared.runId && shared.playing);

    // A change of tempo continues the run; a new start does not.
    main.setMetronomePlayback (ClickMode::mutedForThisRun);
    // The mute remembers run 41 in clickMutedRunId while clickMuted stays false. Revision 42 still
    // belongs to run 41, so the silence holds.
    shared.revision = 42;
    shared.bpm = 90.0;
    main.updateControls();
    expect (! muted && mutedRun == shared.runId && isStored (SettingsKey::metronomeDisabled, false));

    // Run 43 no longer equals the remembered run, so the clicks come back without anybody pressing
    // a button.
    shared.revision = shared.runId = 43;
    main.updateControls();
    expect (! muted && mutedRun != shared.runId);

    // Unlike the mute for one run, this mode has to outlast the new start as run 44.
    main.setMetronomePlayback (ClickMode::off);
    shared.revision = shared.runId = 44;
    main.updateControls();
    expect (muted);

    // With nothing playing, a click on the button must not lift the personal mute or change the
    // stored choice.
    shared.playing = false;
    click (button);
    expect (muted && isStored (SettingsKey::metronomeDisabled, true));
}

void LayoutSelfTest::checkMetronomeOwnership()
{
    const auto& metronome = main.metronome;
    const auto& button = metronome.metronomeButton;
    auto& snapshot = main.meetingSnapshot;

    // The personal playback check left this false, and a button for stopping makes sense only
    // during playback.
    snapshot.current.playing = true;
    snapshot.starterId = ownId;
    main.updateControls();
    expect (main.startedSharedMetronome() && reads (button, "Стоп для всех"));

    // Stopping needs neither audio nor a clock.
    snapshot.active = true;
    snapshot.metronomeReady = snapshot.clockReady = false;
    main.updateControls();
    expect (! engine.started() && button.isEnabled() && reads (button, "Стоп для всех"));
    expect (! metronome.applyMetronomeButton.isEnabled());

    // The button offers to switch the clicks on because checkPersonalPlayback ended in the off
    // mode. Calling this check without that one would give another text.
    snapshot.starterId = othersId;
    main.updateControls();
    expect (button.isEnabled() && reads (button, "Включить у меня") && ! metronome.applyMetronomeButton.isEnabled());

    // An older host names neither starter nor run.
    snapshot.starterKnown = false;
    // Run 0 gives a mute nothing to attach to. Playback is made audible first, so that the request
    // to mute the run can be seen to change neither atomic.
    snapshot.current.runId = 0;
    main.setMetronomePlayback (ClickMode::audible);
    main.setMetronomePlayback (ClickMode::mutedForThisRun);
    main.updateControls();
    expect (! main.startedSharedMetronome() && ! engine.controls.clickMuted && engine.controls.clickMutedRunId == 0);
    expect (! metronome.clickModeBox.isItemEnabled (int (ClickMode::mutedForThisRun)));
}

void LayoutSelfTest::checkInvitationControls()
{
    auto& meeting = main.meeting;
    auto& snapshot = main.meetingSnapshot;
    const auto before = snapshot;
    const auto typedBefore = meeting.invitationField.getText();

    snapshot = admitted();
    // The snapshot and the field hold different links, so checkJoinedControls can tell that the
    // one from the meeting wins over the typed one.
    snapshot.inviteUrl = invitationMadeOf ("a");
    meeting.invitationField.setText (invitationMadeOf ("b"), false);
    checkJoinedControls (true);
    checkJoinedControls (false);

    // checkJoinedControls leaves the diagnostics page open, so the meeting page has to be brought
    // back before its copy button is looked at.
    main.showSidePanel (SidePanelPage::meeting);
    snapshot.inviteUrl.clear();
    main.updateControls();
    expect (main.currentInvitation() == meeting.invitationField.getText() && meeting.copyButton.isEnabled());

    // Without a live meeting the typed link must not be offered for copying, even though the field
    // still holds it. Leaving remains possible while a connection is being made.
    snapshot.live = false;

    for (const bool connecting : { true, false })
    {
        snapshot.active = connecting;
        main.updateControls();
        expect (main.currentInvitation().isEmpty() && ! meeting.copyButton.isEnabled());
        expect (meeting.leaveButton.isVisible() == connecting);
    }

    reportCheckpoint ("invitation fallback and leave controls");
    meeting.invitationField.setText (typedBefore, false);
    showMeeting (before);
}

// Needs an admitted snapshot with an invitation in it. It goes through window sizes and side pages
// without restoring them, ending at 1120 x 820 on the diagnostics page.
void LayoutSelfTest::checkJoinedControls (bool asHost)
{
    const auto& meeting = main.meeting;
    main.meetingSnapshot.host = asHost;
    main.showSidePanel (SidePanelPage::meeting);

    expect (main.currentInvitation() == main.meetingSnapshot.inviteUrl);
    expect (meeting.copyButton.isVisible() && meeting.copyButton.isEnabled());
    expect (reads (meeting.copyButton, "Копировать приглашение"));
    expect (meeting.leaveButton.isVisible() && reads (meeting.leaveButton, asHost ? "Завершить для всех" : "Выйти"));
    expect (! meeting.createButton.isEnabled() && ! meeting.joinButton.isEnabled());
    reportCheckpoint ("joined invitation controls");

    for (const auto size : { Size { 944, 568 }, { 960, 600 }, { 1120, 820 } })
    {
        main.setSize (size.x, size.y);
        checkStudioLayout();
    }

    // Counting through the pages relies on their enumerators being consecutive, with none first
    // and diagnostics last.
    for (int page = int (SidePanelPage::none); page <= int (SidePanelPage::diagnostics); ++page)
    {
        main.showSidePanel (SidePanelPage (page));
        checkStudioLayout();
    }
}

void LayoutSelfTest::checkLeaveCancelsAudio()
{
    // The start is merely marked as pending, so leaving has to clear the mark itself and end with
    // everything inactive.
    setAudioStartPending (true);
    main.leaveMeeting();
    expect (! main.audioStartPending && ! main.meetingSnapshot.active && isInactive());
    reportCheckpoint ("leave cancels pending audio");
}

} // namespace corvane
