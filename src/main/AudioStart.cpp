/*
 * Starts, cancels and stops the local sound, either by itself or to get ready for a meeting. A
 * start passes through three stages: startAudio checks the choices and asks for permission,
 * finishAudioStart reads the format and opens the devices, and endAudioStart reports the outcome
 * and runs the completion. Permission and devices answer through callbacks, so audioStartPending
 * and audioStartGeneration decide whether an answer still belongs to the current start. The
 * meeting path chooses a format first, uses the same stages, and then checks what the driver
 * really applied.
 */
#include "core/Text.h"
#include "main/DeviceLists.h"
#include "main/MainComponent.h"
#include "main/MeetingFormat.h"
#include "ui/plugins/PluginWindow.h"

namespace corvane
{

void MainComponent::toggleAudio()
{
    // Pending comes first because the engine may not count as started while its devices open. The
    // same button then cancels instead of starting a second time.
    if (audioStartPending)
    {
        cancelAudioStart();
        setStatusLine (utf8 ("Запуск звука отменён."));
    }
    else if (audioEngine.started())
    {
        audioEngine.stop();
        // The flag and the button are changed together, and without a notification, so that the
        // button's own handler does not run.
        audioEngine.controls.localMetronome = false;
        metronome.metronomeButton.setToggleState (false, juce::dontSendNotification);

        if (pluginWindow != nullptr)
            pluginWindow->scheduleStateSave();

        setStatusLine (utf8 (
            meetingSnapshot.active
                ? "Местный звук приостановлен. Встреча и видео продолжаются; выберите устройства и включите звук снова."
                : "Звук остановлен. Можно изменить устройства и каналы."));
    }
    else
    {
        // A sound server comes back unannounced, and choosing the same device again is no change to its box.
        if (audioEngine.sampleRates().isEmpty())
            refreshDeviceFormats();

        if (meetingSnapshot.active)
            prepareMeetingAudio ({});
        else
            startAudio ({});
    }

    updateControls();
}

// Works both while the permission question is open and while the devices are opening.
void MainComponent::cancelAudioStart()
{
    audioStartPending = false;
    // Answers already on their way must not be taken for those of a later start. If the cancelled
    // start had generation 5, this makes it 6 and the next start takes 7, so a late answer
    // carrying 5 is ignored even though a start is pending again.
    ++audioStartGeneration;

    // Devices that are still opening close by themselves once they have.
    if (audioEngine.isStarting())
        audioEngine.stop();
}

// The completion runs only when audio is running. Each refusal below returns without calling it.
void MainComponent::startAudio (std::function<void()> completion)
{
    // Sound that already runs counts as success. prepareMeetingAudio relies on this when the
    // running format is the one it chose.
    if (audioEngine.started())
        return juce::NullCheckedInvocation::invoke (completion);

    if (audioEngine.synth.busy())
        return showStatus (utf8 ("Дождитесь завершения операции с плагином."));

    if (audioStartPending)
        return;

    // An id of 0 means that the box has no selection, so there would be no format to open.
    if (devices.rateBox.getSelectedId() == 0 || devices.bufferBox.getSelectedId() == 0)
        return showStatus (
            utf8 ("Нет доступной конфигурации аудио. Подключите выбранное устройство или явно выберите другое."));

    // Set before the request, because proceed checks this flag and can be called before this
    // method returns.
    audioStartPending = true;
    updateControls();

    auto proceed =
        [self = SafePointer<MainComponent> (this), generation = ++audioStartGeneration, completion] (bool granted)
    {
        if (self != nullptr && self->audioStartPending && self->audioStartGeneration == generation)
            self->finishAudioStart (granted, completion);
    };

    // Permission is needed only if an input will be opened: for a chosen voice channel, or for an
    // instrument channel when no capture source is selected in its place. Without an input the
    // start goes straight on as if granted.
    const auto opensAnInput = chosenIndex (devices.voiceChannelBox) >= 0
                              || (audioEngine.captureId().isEmpty() && chosenIndex (devices.instrumentChannelBox) >= 0);

    if (opensAnInput)
        juce::RuntimePermissions::request (juce::RuntimePermissions::recordAudio, proceed);
    else
        proceed (true);
}

void MainComponent::finishAudioStart (bool granted, const std::function<void()>& completion)
{
    if (! granted)
        return endAudioStart (utf8 ("Нет доступа к микрофону. Проверьте разрешение для Corvane в настройках "
                                    "конфиденциальности системы и повторите запуск."),
                              {});

    // Asked again because a plugin operation may have begun while the permission question was
    // open.
    if (audioEngine.synth.busy())
        return endAudioStart (utf8 ("Дождитесь завершения операции с плагином и включите звук снова."), {});

    // An index that is no longer in the device's list reads as 0.
    const auto rate = audioEngine.sampleRates()[devices.rateBox.getSelectedItemIndex()];
    const auto bufferSize = audioEngine.bufferSizes()[devices.bufferBox.getSelectedItemIndex()];

    if (rate <= 0.0 || bufferSize <= 0)
        return endAudioStart (
            utf8 ("Устройство изменило конфигурацию во время запуска. Выберите частоту и буфер снова."), {});

    // The start stays pending, and can be cancelled, for as long as the devices take to open.
    audioEngine.start (rate, bufferSize, chosenIndex (devices.voiceChannelBox),
                       chosenIndex (devices.instrumentChannelBox), devices.stereoToggle.getToggleState(),
                       selectedMidiIdentifier(),
                       [self = SafePointer<MainComponent> (this), generation = audioStartGeneration,
                        completion] (const juce::String& failure)
                       {
                           // The generation captured here is the one that startAudio set, so a
                           // cancel during opening also makes this answer stale.
                           if (self != nullptr && self->audioStartPending && self->audioStartGeneration == generation)
                               self->endAudioStart (failure, completion);
                       });
}

// An empty failure means success. On failure the completion is dropped, and the settings are not
// saved here.
void MainComponent::endAudioStart (const juce::String& failure, const std::function<void()>& completion)
{
    // Cleared before anything else so that updateControls and the completion no longer see a start
    // in progress.
    audioStartPending = false;

    if (failure.isNotEmpty())
    {
        showStatus (failure);
        return updateControls();
    }

    // Audio runs, though perhaps without the MIDI input or the captured source.
    lastStatus.clear();
    midiPreparationMessage = audioEngine.lastError();

    if (audioEngine.captureMessage().isNotEmpty())
        setStatusLine (audioEngine.captureMessage());
    else if (midiPreparationMessage.isNotEmpty())
        setStatusLine (midiPreparationMessage);
    else
        setStatusLine (utf8 ("Звук включён. Обработка речи в Corvane выключена. Используйте наушники."));

    saveSettings();
    // Runs before updateControls because the completion may change the state again, as the
    // meeting's does when it stops an unsuitable format.
    juce::NullCheckedInvocation::invoke (completion);
    updateControls();
}

// Puts the chosen format into the boxes, since finishAudioStart reads the rate and buffer from
// there. A negative index from chooseMeetingFormat means that nothing on the device's list is
// suitable.
void MainComponent::prepareMeetingAudio (std::function<void()> completion)
{
    lastStatus.clear();

    const auto rates = audioEngine.sampleRates();
    const auto sizes = audioEngine.bufferSizes();
    const auto [rateIndex, bufferIndex] = chooseMeetingFormat (rates, sizes, devices.bufferBox.getSelectedItemIndex());

    if (rateIndex < 0)
        return showStatus (
            utf8 ("Встреча ещё не подключалась к серверу: выбранный выход не предлагает 48 или 44,1 кГц. "
                  "Проверьте устройство и драйвер в «Устройствах»; подробности доступны в «Диагностике»."));

    if (bufferIndex < 0)
        return showStatus (
            utf8 ("Встреча ещё не подключалась к серверу: нет поддерживаемого аудиобуфера до 512 samples. "
                  "Выберите другой драйвер или устройство."));

    // A running engine is kept only if both values already match. Otherwise it has to stop here:
    // startAudio would find it running and call the completion with the old format still in use.
    if (audioEngine.started()
        && (audioEngine.sampleRate() != rates[rateIndex] || audioEngine.blockSize() != sizes[bufferIndex]))
        audioEngine.stop();

    devices.rateBox.setSelectedItemIndex (rateIndex, juce::dontSendNotification);
    devices.bufferBox.setSelectedItemIndex (bufferIndex, juce::dontSendNotification);

    // Tested after the stop above, so it also covers an engine that was running in the wrong
    // format. One that keeps running keeps its inputs as they are.
    if (! audioEngine.started())
        avoidOpeningMainInputTwice();

    // The driver may apply other values than those requested, so the real format is checked before
    // the caller's completion runs. A plain this is enough, as startAudio calls back either at
    // once or after testing its SafePointer.
    startAudio (
        [this, completion]
        {
            if (stopUnlessFitForMeeting (
                    "Драйвер применил неподдерживаемую конфигурацию. Для встречи нужны 48 или 44,1 кГц "
                    "и буфер до 512 samples. Встреча не завершается; выберите устройство и повторите запуск."))
                return;

            audioEngine.controls.localMetronome = false;
            juce::NullCheckedInvocation::invoke (completion);
        });
}

// If the separate microphone has the same driver and device name as the main input, the separate
// choice is dropped and the voice channel is picked again from what refreshVoiceDevice then
// offers.
void MainComponent::avoidOpeningMainInputTwice()
{
    if (chosenIndex (devices.inputBox) < 0
        || chosenIndex (devices.microphoneDriverBox) != devices.driverBox.getSelectedItemIndex()
        || devices.microphoneDeviceBox.getText() != devices.inputBox.getText())
        return;

    // Read before the refresh, which may refill the channel box. It is put back only if the new
    // list reaches that far: channel id 4 is not restored to a list of 2, and the refreshed choice
    // stands.
    const auto channelId = devices.voiceChannelBox.getSelectedId();
    devices.microphoneDriverBox.setSelectedId (noneId, juce::dontSendNotification);
    refreshVoiceDevice();

    if (channelId > 0 && channelId <= devices.voiceChannelBox.getNumItems())
        devices.voiceChannelBox.setSelectedId (channelId, juce::dontSendNotification);
}

// Returns true when it has stopped the engine, and the caller must then give up its own work. It
// asks the engine for the format in use, not the boxes, which hold only what was requested.
bool MainComponent::stopUnlessFitForMeeting (const char* reason)
{
    if (MeetingAudioBridge::supportsFormat (audioEngine.sampleRate(), audioEngine.blockSize()))
        return false;

    audioEngine.stop();
    showStatus (utf8 (reason));
    return true;
}

} // namespace corvane
