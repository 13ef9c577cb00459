/*
 * Writes the engine's and the meeting's current state into labels, buttons and tooltips. Wording
 * comes mostly from the text functions under main/status, while these methods decide which text
 * applies and where it goes. Some texts are built from others already on screen, so the order of
 * the updates matters. connectionReport gathers the same sources into one plain text for the
 * diagnostics page.
 */
#include "core/Text.h"
#include "main/DeviceLists.h"
#include "main/MainComponent.h"
#include "main/status/AudioTexts.h"
#include "main/status/MeetingTexts.h"
#include "main/status/StripStatus.h"
#include "ui/EngineView.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{

// Silent, because these updates come from the program and must not look like an edit to the
// label's listeners.
void show (juce::Label& label, const juce::String& text, const juce::String& tooltip)
{
    label.setText (text, juce::dontSendNotification);
    label.setTooltip (tooltip);
}

/** A narrow label cuts its text, so the tooltip repeats it. */
void show (juce::Label& label, const juce::String& text)
{
    show (label, text, text);
}

void show (juce::Label& label, const StripStatus::Line& line)
{
    show (label, line.text, line.tooltip);
    label.setColour (juce::Label::textColourId, line.colour);
}

} // namespace

void MainComponent::showMeetingTexts()
{
    show (statusBar.connectionLabel, connectionText (meetingSnapshot), connectionTooltip (meetingSnapshot));

    const auto state = metronomeStatusText (meetingSnapshot);
    show (metronome.metronomeStatusLabel, state,
          state + "\n" + meetingSnapshot.metronomeStatus
              + utf8 (
                  ". Команды применяются на будущем такте; задержка драйвера учитывается отдельно от сетевых часов."));
}

void MainComponent::showAudioTexts()
{
    const auto running = audioEngine.started();
    show (statusBar.statisticsLabel, statisticsText (audioEngine, meetingSnapshot.active),
          statisticsTooltip (audioEngine));

    // Only in this mode does the button carry the audio format, for example "48.0" followed by the
    // block size. Elsewhere its text is left to layoutStatusBar.
    if (layoutMode().isWindowsStudioActive)
        header.devicesButton.setButtonText (running ? formatFixed (audioEngine.sampleRate() / 1000.0, 1)
                                                          + utf8 (" кГц · ") + juce::String (audioEngine.blockSize())
                                                    : utf8 ("Аудиоустройства"));

    // Must precede the capture tooltip, which quotes the instrument's detail label that this call
    // fills in.
    updateProcessingStatus (running);

    auto captureTooltip = captureStatusText (audioEngine);

    // Only for the sound of an application or the computer does the tooltip name the source and
    // its state; for a sound card the status text stands alone.
    if (isCaptureSource (audioEngine.captureId()))
        captureTooltip << "\n"
                       << devices.instrumentSourceBox.getText() << "\n"
                       << mixer.stripDetailLabels[GainStage::instrument].getText();

    statusBar.playbackButton.setButtonText (captureButtonText (audioEngine));
    statusBar.playbackButton.setTooltip (captureTooltip);

    // The plug-in window changes the sound too.
    devices.midiSoundBox.setSelectedId (static_cast<int> (audioEngine.synth.midiSound.load()) + 1,
                                        juce::dontSendNotification);
    show (devices.midiSoundLabel, midiSoundText (audioEngine));
}

void MainComponent::updateProcessingStatus (bool running)
{
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        // Built anew for each stage on every call, so a warning disappears by itself once its
        // cause is gone.
        StripStatus status (audioEngine, stage, running);

        // A missing input takes over the text and the colour of the detail line, but the tooltip
        // keeps the details of the stage.
        if (const auto warning = missingInputText (stage); warning.isNotEmpty())
            status.detail = { warning, Palette::warning, status.detail.tooltip };

        mixer.processingButtons[stage].setButtonText (utf8 ("Обработка"));
        mixer.processingButtons[stage].setColour (juce::TextButton::buttonColourId, status.buttonColour);
        show (mixer.stripInfoLabels[stage], status.info);
        show (mixer.stripDetailLabels[stage], status.detail);
    }
}

// Returns an empty string when nothing is missing. The instrument is checked only while the engine
// runs and captures from an application or the computer. The voice is checked only when a separate
// microphone driver is chosen, whether the engine runs or not.
juce::String MainComponent::missingInputText (std::size_t stage) const
{
    const auto running = audioEngine.started();

    if (stage == GainStage::instrument && running && isCaptureSource (audioEngine.captureId())
        && ! isInstrumentAvailable (audioEngine))
        return utf8 ("Источник захвата недоступен");

    if (stage != GainStage::voice || chosenIndex (devices.microphoneDriverBox) < 0)
        return {};

    // While running, a microphone counts as missing only if a voice channel is chosen and its
    // sound doesn't arrive. While stopped there is no sound to judge by, so the question is
    // whether a device is open.
    const auto missing = running ? chosenIndex (devices.voiceChannelBox) >= 0 && ! isVoiceAvailable (audioEngine)
                                 : audioEngine.microphoneDevice() == nullptr;
    if (! missing)
        return {};

    // The warning hides the usual detail line, so it states itself whether the gate is on.
    return utf8 (audioEngine.controls.voiceGate.enabled ? "Гейт вкл. · USB недоступен" : "Гейт выкл. · USB недоступен");
}

void MainComponent::showStripTitles()
{
    const auto dot = utf8 (" · ");
    // Without a separate microphone driver the voice comes from the main input device, so the
    // title names that one.
    const auto& microphoneBox =
        chosenIndex (devices.microphoneDriverBox) < 0 ? devices.inputBox : devices.microphoneDeviceBox;
    auto& titles = mixer.stripTitleLabels;

    show (titles[GainStage::voice], microphoneBox.getText() + dot + devices.voiceChannelBox.getText());
    // A capture source replaces the input device altogether, and then there is no channel to name.
    show (titles[GainStage::instrument],
          audioEngine.captureId().isNotEmpty()
              ? devices.instrumentSourceBox.getText()
              : devices.inputBox.getText() + dot + devices.instrumentChannelBox.getText());
    show (titles[GainStage::synth], devices.midiBox.getText() + utf8 (" → ") + devices.midiSoundBox.getText());
    show (titles[GainStage::output], utf8 ("Только мне · ") + devices.outputBox.getText());
}

void MainComponent::showPluginTexts()
{
    column.openPluginsButton.setButtonText (
        utf8 (processingSource == GainStage::synth ? "Инструмент / VSTi" : "Открыть плагины источника"));

    // The buttons are visited in the order of their sources, and the counter moves on with each
    // one.
    for (auto source = 0; auto& button : mixer.pluginButtons)
        button.setButtonText (pluginButtonText (audioEngine.synth, source++));

    // A plug-in fault replaces the status line only while audio runs; without a fault the line
    // keeps its earlier message.
    if (const auto fault = pluginFaultText (audioEngine); audioEngine.started() && fault.isNotEmpty())
        setStatusLine (fault);
}

// Builds the text afresh from the last known state and changes nothing. Empty messages are
// replaced by a phrase, so that a line without an error doesn't look cut off.
juce::String MainComponent::connectionReport() const
{
    constexpr auto noError = "нет зафиксированной ошибки";
    auto report = utf8 ("Corvane · диагностика соединения\n");

    report << utf8 ("Локальная подготовка: ") << textOr (lastStatus, noError);
    report << utf8 ("\nПодготовка MIDI: ") << textOr (midiPreparationMessage, noError);
    report << describeConnection (meetingSnapshot, meeting.relayToggle.getToggleState()) << "\n\n";
    report << audioEngine.statusLine();
    report << utf8 ("\nОшибка устройства: ") << textOr (audioEngine.lastError(), "не зафиксирована");
    // The network rate is a fixed part of the text, whereas the device's rate is read from the
    // engine: 44100 appears as 44.1.
    report << utf8 ("\nСетевой звук: 48 кГц; устройство: ") << formatFixed (audioEngine.sampleRate() / 1000.0, 1)
           << utf8 (" кГц\n");
    return report + statisticsTooltip (audioEngine) + describeReception (meetingSnapshot);
}

} // namespace corvane
