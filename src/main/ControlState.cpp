/*
 * Brings buttons, boxes and labels into line with the audio engine, the meeting, the metronome and
 * the camera. updateControls is the entry point: it runs one method for each area, then the device
 * hint, and refreshes the workspace only when a page or the visible hint has changed. The methods
 * share audioStartPending, meetingSnapshot and audioEngine.started(), and derive everything from
 * them anew. Messages come in through showStatus, which also keeps the text in lastStatus for the
 * hint, or through setStatusLine, which only displays it.
 */
#include "main/MainComponent.h"

#include "core/Text.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{
void enable (bool enabled, std::initializer_list<juce::Component*> controls)
{
    for (auto* control : controls)
        control->setEnabled (enabled);
}

// A pending start is tested first, because the button then cancels it whatever the other flags
// say. In a meeting, stopping is worded as a pause, since the meeting goes on without the local
// sound.
const char* audioButtonText (bool pending, bool running, bool inMeeting)
{
    if (pending)
        return "Отменить запуск звука";

    if (! running)
        return "Включить звук";

    return inMeeting ? "Приостановить звук" : "Остановить звук";
}

// Waiting for the bar hides the other states until the pending change has taken effect.
const char* metronomeButtonText (bool waitingForBar, bool shared, bool playing)
{
    if (waitingForBar)
        return "Ожидание такта…";

    if (shared)
        return playing ? "Стоп для всех" : "Старт для всех";

    return playing ? "Стоп" : "Старт метронома";
}

// Somebody else's metronome comes before the question of what the host supports, since the button
// then affects only the user's own clicks.
const char* metronomeButtonTooltip (bool startedByOther, bool hostSupportsStart)
{
    if (startedByOther)
        return "Остановить общий метроном может запустивший его участник. Эта кнопка меняет только ваши щелчки.";

    if (hostSupportsStart)
        return "Во встрече запускает метроном для всех; остановить его может только участник, который его запустил.";

    return "Для управления запуском обновите клиент организатора. Личное выключение доступно.";
}
} // namespace

void MainComponent::updateControls()
{
    // The local metronome must not outlast the engine. This comes first because
    // updateMetronomeControls reads the flag through isMetronomePlaying and would otherwise offer
    // to stop a metronome that makes no sound.
    if (! audioEngine.started())
        audioEngine.controls.localMetronome = false;

    updateDeviceControls();
    updateMeetingControls();
    updateMetronomeControls();
    updateCameraAndQuickToggles();
    refreshHeaderButtons();

    // Called outside the condition below, where short-circuiting could skip it and leave an old
    // hint on show.
    const bool hintChanged = updateDeviceHint();

    // refreshColumnPages stands on the left so that it runs on every update, whether or not the
    // hint has changed.
    if (refreshColumnPages() || (hintChanged && sidePanelPage == SidePanelPage::devices))
        workspaceView.refresh();
}

void MainComponent::updateDeviceControls()
{
    const bool running = audioEngine.started(), pending = audioStartPending;
    // A pending start counts as neither running nor stopped, so the device choices stay locked
    // until it succeeds or is cancelled.
    const bool stopped = ! running && ! pending;

    enable (stopped, { &devices.driverBox, &devices.inputBox, &devices.outputBox, &devices.rateBox, &devices.bufferBox,
                       &devices.voiceChannelBox, &devices.microphoneDriverBox });
    // A chosen capture source has a non-empty id and keeps the instrument's channel and stereo
    // choices disabled even while the engine is stopped.
    enable (stopped && audioEngine.captureId().isEmpty(), { &devices.instrumentChannelBox, &devices.stereoToggle });
    enable (! pending, { &devices.midiBox, &devices.instrumentSourceBox, &statusBar.playbackButton });

    // Id 1 is "none" in this box and the MIDI box, and 0 is no selection, so only an id above 1
    // stands for a real entry.
    devices.microphoneDeviceBox.setEnabled (stopped && devices.microphoneDriverBox.getSelectedId() > 1);
    devices.reconnectMidiButton.setEnabled (! pending && devices.midiBox.getSelectedId() > 1);
    devices.testOutputButton.setEnabled (running && ! mixer.muteSynthToggle.getToggleState());
    devices.driverPanelButton.setEnabled (! running);

    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
        mixer.gainSlider (stage).setEnabled (audioEngine.controls.autoGain[stage].mode == AutoGainMode::manual);

    // Item ids start at 1; 0 means that a box is empty or has nothing selected.
    const bool configured = devices.outputBox.getSelectedId() > 0 && devices.rateBox.getSelectedId() > 0
                            && devices.bufferBox.getSelectedId() > 0;
    // A running engine can be stopped even if a box has lost its choice. Starting needs all three
    // choices and a synth that is not busy.
    enable (running || (configured && ! audioEngine.synth.busy()), { &statusBar.audioButton, &devices.applyButton });

    statusBar.audioButton.setButtonText (utf8 (audioButtonText (pending, running, meetingSnapshot.active)));
    devices.applyButton.setButtonText (utf8 (pending   ? "Отменить запуск звука"
                                             : running ? "Изменить устройства"
                                                       : "Применить и включить звук"));
}

/** Returns whether the text changed. */
bool MainComponent::updateDeviceHint()
{
    // The last reported problem goes before the engine's capture message, and general advice
    // appears only when both are empty.
    const auto problem = lastStatus.isNotEmpty() ? lastStatus : audioEngine.captureMessage();
    const auto advice = audioEngine.started()
                            ? "Для смены аудиоустройств приостановите местный звук кнопкой выше. MIDI можно менять "
                              "сразу; встреча и видео сохраняются."
                            : "Выберите устройства и примените. Во встрече: 48 кГц или преобразование 44,1 ↔ 48 кГц, "
                              "буфер до 512 samples. Новые входы включаются только по вашему действию.";
    const auto text = problem.isNotEmpty() ? problem : utf8 (advice);

    auto& label = devices.deviceHintLabel;
    // Has to be compared before setText, which would make the two equal.
    const bool changed = label.getText() != text;
    label.setText (text, juce::dontSendNotification);
    label.setTooltip (text);
    label.setColour (juce::Label::textColourId, problem.isNotEmpty() ? Palette::warning : Palette::secondaryText);
    return changed;
}

void MainComponent::updateMeetingControls()
{
    // A meeting is active before it is live. While the user waits for admission, active is true
    // and admitted false, so renaming is locked, a new meeting cannot be started, and the leave
    // button says "cancel".
    const bool active = meetingSnapshot.active, admitted = meetingSnapshot.live;
    const bool idle = ! active && ! audioStartPending;
    const bool canRename = ! audioStartPending && (! active || admitted);

    enable (idle, { &meeting.createButton, &header.createButton, &header.joinButton, &meeting.roleBox });
    enable (currentInvitation().isNotEmpty(), { &meeting.copyButton, &header.inviteButton });
    meeting.joinButton.setEnabled (idle && ! meeting.invitationField.isEmpty());
    meeting.relayToggle.setEnabled (! active);

    meeting.serverField.setReadOnly (! idle);
    meeting.invitationField.setReadOnly (! idle);
    meeting.nameField.setReadOnly (! canRename);

    meeting.renameButton.setEnabled (canRename);
    meeting.renameButton.setButtonText (utf8 (admitted ? "Применить имя во встрече" : "Сохранить имя"));

    meeting.leaveButton.setEnabled (active);
    meeting.leaveButton.setButtonText (utf8 (meetingSnapshot.host   ? "Завершить для всех"
                                             : active && ! admitted ? "Отменить"
                                                                    : "Выйти"));
}

// In a live meeting the shared state decides alone; the local flag counts only outside one or
// before admission.
bool MainComponent::isMetronomePlaying() const
{
    return meetingSnapshot.live ? meetingSnapshot.current.playing : audioEngine.controls.localMetronome.load();
}

void MainComponent::updateMetronomeControls()
{
    const auto& snapshot = meetingSnapshot;
    const bool shared = snapshot.live, playing = isMetronomePlaying(), othersRun = startedByOther();
    // A change that has not yet taken effect has the higher revision: pending 8 against current 7
    // means waiting, 7 against 7 does not.
    const bool waitingForBar = snapshot.pending.revision > snapshot.current.revision;
    const bool hostSupportsStart = ! shared || snapshot.starterKnown;
    // Outside a meeting the last condition is met by itself; in an active one the snapshot must
    // also allow a start to be sent.
    const bool canStart = audioEngine.started() && ! waitingForBar && hostSupportsStart
                          && (! snapshot.active || snapshot.canSendMetronome (true));
    const auto clickMode = metronomePlaybackMode();

    // While somebody else's metronome plays, the button switches only this user's clicks.
    auto& button = metronome.metronomeButton;
    const auto* personalText = clickMode == ClickMode::audible ? "Выключить у меня" : "Включить у меня";
    button.setButtonText (utf8 (othersRun ? personalText : metronomeButtonText (waitingForBar, shared, playing)));
    button.setTooltip (utf8 (metronomeButtonTooltip (othersRun, hostSupportsStart)));
    // With somebody else's metronome the button stays enabled, as it touches only the user's
    // clicks. Stopping a shared one depends on the right to send a stop. The remaining cases,
    // stopping a local metronome among them, depend on canStart.
    button.setEnabled (othersRun || (shared && playing ? snapshot.canSendMetronome (false) : canStart));

    metronome.applyMetronomeButton.setEnabled (canStart);
    enable (! waitingForBar, { &metronome.tempoSlider, &metronome.meterBox, &metronome.pulseBox });

    auto& box = metronome.clickModeBox;
    // Muting for one run needs a run to refer to, hence a shared metronome that is playing and has
    // a run id above 0.
    box.setItemEnabled (int (ClickMode::mutedForThisRun), shared && playing && snapshot.current.runId > 0);
    box.setItemEnabled (MetronomeControls::rhythmCheckId,
                        shared && snapshot.rhythmAvailable && (playing || snapshot.pending.playing));
    box.setSelectedId (int (clickMode), juce::dontSendNotification);

    const auto bpm = shared ? snapshot.current.bpm : audioEngine.controls.bpm.load();
    toolbar.tempoButton.setButtonText (juce::String (juce::roundToInt (bpm)) + " BPM");
}

void MainComponent::updateCameraAndQuickToggles()
{
    const bool pending = cameraStartPending, open = isCameraOpen();
    auto& button = cameraControls.cameraButton;

    // While a start is pending or the camera is open, the buttons stay enabled even if the camera
    // has left the list, so it can still be cancelled or switched off.
    enable (pending || open || cameraNames.contains (cameraControls.cameraBox.getText()),
            { &button, &header.cameraButton });
    cameraControls.cameraBox.setEnabled (! pending && ! open);
    button.setButtonText (utf8 (pending ? "Отменить запуск камеры" : open ? "Выключить камеру" : "Включить камеру"));

    header.cameraButton.setButtonText (utf8 (pending ? "Отменить" : open ? "Камера: вкл." : "Камера: выкл."));
    header.cameraButton.setTooltip (button.getButtonText());

    // The header button follows the mixer's toggle, which mutes: toggle on is shown as microphone
    // off.
    header.microphoneButton.setEnabled (mixer.muteVoiceToggle.isEnabled());
    header.microphoneButton.setButtonText (
        utf8 (mixer.muteVoiceToggle.getToggleState() ? "Микрофон: выкл." : "Микрофон: вкл."));
}

void MainComponent::showStatus (const juce::String& text)
{
    // Outside a meeting an error ends the diagnostics session as failed; during one the session is
    // left open.
    if (! isMeetingUnderWay())
        diagnosticLog.endSession (diagnosticsSession, DiagnosticLog::EndReason::failed);

    lastStatus = text;
    showSidePanel (SidePanelPage::devices);
    setStatusLine (text);
}

void MainComponent::setStatusLine (const juce::String& text)
{
    statusBar.statusLabel.setText (text, juce::dontSendNotification);
    statusBar.statusLabel.setTooltip (text);
}

} // namespace corvane
