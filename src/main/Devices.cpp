/*
 * Turns the choices in the device boxes into selections in audioEngine and refills the boxes that
 * depend on them. A driver change runs through refreshDeviceNames, adoptOutputDevice,
 * refreshDeviceFormats and refreshMicrophoneChannels; a change further down enters the chain at a
 * later step. Boxes are refilled without notification, so each step calls the next directly.
 * pollDevices collects what the engine reports and marks a refresh as due, which
 * refreshDevicesOnceIdle carries out once the engine has stopped.
 */
#include "core/Text.h"
#include "main/DeviceLists.h"
#include "main/MainComponent.h"
#include "main/SettingsKeys.h"

namespace corvane
{
namespace
{

constexpr auto quietly = juce::dontSendNotification;
constexpr auto defaultRate = 48000.0;
constexpr auto defaultBufferSize = 128;

/** Lists the formats and selects the stored one, else the usual one, else the first. */
template <typename Value>
void fillFormatBox (juce::ComboBox& box, const juce::Array<Value>& values, Value stored, Value usual, auto describe)
{
    box.clear (quietly);

    for (const auto value : values)
        box.addItem (describe (value), box.getNumItems() + 1);

    // indexOf gives -1 when neither value is listed, and the first entry is taken: with 44100 and
    // 96000 on offer and 48000 both stored and usual, 44100 is selected. An empty list leaves
    // nothing selected, which keeps updateDeviceControls from enabling a start.
    box.setSelectedItemIndex (std::max (0, values.indexOf (values.contains (stored) ? stored : usual)), quietly);
}

/** The box's choice while it still belongs to the same driver and device, else 0. */
int keptChannelId (const juce::ComboBox& box, juce::StringArray& listedFor, const juce::StringArray& driverAndDevice)
{
    // The exchange stores the new pair and returns the old one, so a call also sets what the next
    // is compared with. Without the comparison, a channel number would carry over to an unrelated
    // device.
    return std::exchange (listedFor, driverAndDevice) == driverAndDevice ? box.getSelectedId() : 0;
}

// A name that is not listed leaves the choice as it is. firstId is 2 for a box that begins with
// "none" and 1 for the outputs.
void selectIfListed (juce::ComboBox& box, const juce::StringArray& names, const juce::String& name, int firstId)
{
    if (names.contains (name))
        box.setSelectedId (firstId + names.indexOf (name), quietly);
}

} // namespace

void MainComponent::connectDeviceControls()
{
    statusBar.audioButton.onClick = devices.applyButton.onClick = [this] { toggleAudio(); };
    statusBar.playbackButton.onClick = [this] { showPlaybackSources(); };

    devices.driverBox.onChange = [this] { refreshDeviceNames(); };
    devices.microphoneDriverBox.onChange = [this] { refreshVoiceDevice(); };
    devices.microphoneDeviceBox.onChange = [this] { refreshMicrophoneChannels(); };
    devices.midiBox.onChange = [this] { applyMidiInput(); };
    devices.instrumentSourceBox.onChange = [this] { applyCaptureSource(); };

    devices.inputBox.onChange = [this]
    {
        // The output follows the input where the driver needs one device for both. The selection
        // is quiet, so it does not set off outputBox.onChange, which would pull the input in turn.
        if (isOneDeviceForBothSides())
            selectIfListed (devices.outputBox, audioEngine.outputDeviceNames (devices.driverBox.getSelectedItemIndex()),
                            devices.inputBox.getText(), 1);

        refreshDeviceFormats();
    };

    devices.outputBox.onChange = [this] { adoptOutputDevice(); };

    devices.driverPanelButton.onClick = [this]
    {
        if (auto* device = audioEngine.mainDevice(); device != nullptr && ! audioEngine.started())
        {
            // The driver's own panel can change the rates and buffer sizes on offer, so the
            // formats are read again.
            device->showControlPanel();
            refreshDeviceFormats();
        }
    };

    devices.reconnectMidiButton.onClick = [this]
    {
        // refreshMidiInputs refills the box quietly, so the input has to be applied explicitly to
        // reconnect it.
        refreshMidiInputs();
        applyMidiInput();
    };
}

// Also false without an input: the output can then be changed without an input being chosen for
// the user.
bool MainComponent::isOneDeviceForBothSides() const
{
    return chosenIndex (devices.inputBox) >= 0
           && ! audioEngine.hasSeparateInputsAndOutputs (devices.driverBox.getSelectedItemIndex());
}

void MainComponent::adoptOutputDevice()
{
    if (isOneDeviceForBothSides())
        selectIfListed (devices.inputBox, audioEngine.inputDeviceNames (devices.driverBox.getSelectedItemIndex()),
                        devices.outputBox.getText(), firstEntryId);

    refreshDeviceFormats();
}

void MainComponent::refreshDeviceNames()
{
    const auto driver = devices.driverBox.getSelectedItemIndex();
    // While the driver stays the same, the boxes' present choices are kept. After a change they
    // name another driver's devices, so the saved names are tried instead.
    const auto sameDriver = std::exchange (lastDriverIndex, driver) == driver;
    const auto wantedInput = sameDriver ? chosenEntry (devices.inputBox) : settings.getValue (SettingsKey::input);
    const auto wantedOutput = sameDriver ? devices.outputBox.getText() : settings.getValue (SettingsKey::output);
    // An empty wantedInput is either a deliberate "none" or no choice yet. A stored key, even an
    // empty one, counts as deliberate; without it the first input is proposed.
    const auto inputChosen = sameDriver || settings.containsKey (SettingsKey::input);
    const auto inputs = audioEngine.inputDeviceNames (driver);

    devices.inputBox.clear (quietly);
    devices.inputBox.addItem (utf8 ("Без входа"), noneId);
    addAndSelect (devices.inputBox, inputs, wantedInput, inputs.isEmpty() || inputChosen ? noneId : firstEntryId);

    devices.outputBox.clear (quietly);
    addAndSelect (devices.outputBox, audioEngine.outputDeviceNames (driver), wantedOutput, 1);

    // The boxes were filled quietly, so the chain is continued by hand. Where one device must
    // serve both sides, the output decides here.
    adoptOutputDevice();
}

void MainComponent::refreshDeviceFormats()
{
    const auto input = chosenEntry (devices.inputBox);
    // Has to be read before the box is refilled below, which would overwrite the user's channel.
    const auto keptId =
        keptChannelId (devices.instrumentChannelBox, instrumentChannelKey, { devices.driverBox.getText(), input });
    const auto refusal =
        audioEngine.selectDevice (devices.driverBox.getSelectedItemIndex(), input, devices.outputBox.getText());

    setStatusLine (utf8 ("Устройство готово. Нажмите «Включить звук»; программный мониторинг входов выключен."));
    // Runs after selectDevice, as the microphone may use the main input, and before
    // microphoneDevice() is read below to find the usual instrument channel.
    refreshMicrophoneChannels();

    // The first channel is left to the microphone, unless that has a device of its own.
    const auto channels = audioEngine.inputChannelNames();
    const auto usualChannel = audioEngine.microphoneDevice() != nullptr ? 0 : 1;
    // With two channels and no separate microphone, index 1 gives id 3, the second channel. A
    // single channel leaves no room for index 1, so "none" is selected.
    const auto usualId = usualChannel < channels.size() ? firstEntryId + usualChannel : noneId;
    fillChannelBox (devices.instrumentChannelBox, channels, keptId > 0 ? keptId : usualId);

    fillFormatBox (devices.rateBox, audioEngine.sampleRates(), settings.getDoubleValue (SettingsKey::rate, defaultRate),
                   defaultRate, [] (double rate) { return formatFixed (rate / 1000.0, 1) + " kHz"; });
    fillFormatBox (devices.bufferBox, audioEngine.bufferSizes(),
                   settings.getIntValue (SettingsKey::buffer, defaultBufferSize), defaultBufferSize,
                   [] (int size) { return juce::String (size) + " samples"; });

    // Comes after the "ready" messages above, which would otherwise cover it, and stays in
    // lastStatus so that updateControls shows it in the hint.
    if (refusal.isNotEmpty())
        setStatusLine (lastStatus = refusal);

    updateControls();
}

void MainComponent::refreshVoiceDevice()
{
    const auto& driverBox = devices.microphoneDriverBox;
    auto& deviceBox = devices.microphoneDeviceBox;
    const auto sameDriver =
        std::exchange (lastMicrophoneDriverId, driverBox.getSelectedId()) == driverBox.getSelectedId();
    juce::String wanted;

    // The present choice survives as long as the driver is the same. The saved device is used only
    // if it was saved for this very driver; otherwise the first one listed is taken.
    if (sameDriver && deviceBox.getSelectedId() > 0)
        wanted = deviceBox.getText();
    else if (settings.getValue (SettingsKey::voiceDriver) == driverBox.getText())
        wanted = settings.getValue (SettingsKey::voiceInput);

    deviceBox.clear (quietly);

    // Without a driver of its own the microphone uses the main input, and the box holds one entry
    // saying so.
    if (const auto driver = chosenIndex (driverBox); driver >= 0)
        addAndSelect (deviceBox, audioEngine.inputDeviceNames (driver), wanted, 1);
    else
        addAndSelect (deviceBox, { utf8 ("Микрофон из основного входа") }, {}, 1);

    refreshMicrophoneChannels();
    updateControls();
}

void MainComponent::refreshMicrophoneChannels()
{
    const auto driver = chosenIndex (devices.microphoneDriverBox);
    const auto separate = driver >= 0;
    const auto device = separate ? devices.microphoneDeviceBox.getText() : chosenEntry (devices.inputBox);
    const auto& driverBox = separate ? devices.microphoneDriverBox : devices.driverBox;

    const auto keptId = keptChannelId (devices.voiceChannelBox, microphoneChannelKey, { driverBox.getText(), device });
    // For a microphone on the main input, the driver is -1 and the device name empty.
    const auto refusal = audioEngine.selectMicrophone (driver, separate ? device : juce::String());
    const auto channels = audioEngine.microphoneChannelNames();
    const auto usualId = channels.isEmpty() ? noneId : firstEntryId;
    fillChannelBox (devices.voiceChannelBox, channels, keptId > 0 ? keptId : usualId);

    if (refusal.isNotEmpty())
        setStatusLine (refusal);
    else if (! audioEngine.sampleRates().isEmpty())
        setStatusLine (utf8 ("Входы готовы. Запустите звук явно; используйте наушники."));
}

void MainComponent::restoreChannelChoice (juce::ComboBox& box, juce::StringRef key)
{
    // Channel 512: a damaged setting must not list millions of missing channels.
    constexpr auto highestPlausibleId = 513;
    const auto stored = settings.getIntValue (key, box.getSelectedId());
    juce::StringArray names;

    // Starts at 1 to leave out "none", which fillChannelBox adds again.
    for (auto index = 1; index < box.getNumItems(); ++index)
        names.add (box.getItemText (index));

    // With two channels listed, a stored id of 9 is kept, and channels 3 to 8 appear as disabled
    // items; a stored 100000 becomes "none". Taking the larger limit spares a device that really
    // lists more entries than that.
    fillChannelBox (box, names, stored > std::max (box.getNumItems(), highestPlausibleId) ? noneId : stored);
}

juce::String MainComponent::selectedMidiIdentifier() const
{
    // For "none" the index is -1, and juce::Array returns a default object for an index out of
    // range, so the identifier is empty.
    return midiInputs[chosenIndex (devices.midiBox)].identifier;
}

void MainComponent::refreshMidiInputs()
{
    auto& box = devices.midiBox;
    // Must be worked out before midiInputs is replaced, because the box's index refers to the old
    // list. Nothing is selected before the first filling, and then the saved identifier is used.
    const auto wanted = box.getSelectedId() == 0 ? settings.getValue (SettingsKey::midi) : selectedMidiIdentifier();

    midiInputs = audioEngine.midiInputs();
    const auto index = static_cast<int> (std::ranges::find (midiInputs, wanted, &juce::MidiDeviceInfo::identifier)
                                         - midiInputs.begin());

    // The missing input is appended at exactly the position index already points to, so the
    // selection below finds it. Once the device returns, the fresh list contains the identifier
    // and its real name is shown again.
    if (wanted.isNotEmpty() && index == midiInputs.size())
        midiInputs.add ({ utf8 ("Сохранённый MIDI-вход недоступен"), wanted });

    box.clear (quietly);
    box.addItem (utf8 ("Без MIDI-устройства"), noneId);

    for (auto id = firstEntryId; const auto& input : midiInputs)
        box.addItem (input.name, id++);

    box.setSelectedId (wanted.isEmpty() ? noneId : firstEntryId + index, quietly);
}

void MainComponent::applyMidiInput()
{
    const auto identifier = selectedMidiIdentifier();
    // The identifier is saved only if the engine reports no problem, so a failed attempt does not
    // replace the stored input.
    midiPreparationMessage = audioEngine.selectMidiInput (identifier);

    if (midiPreparationMessage.isNotEmpty())
    {
        setStatusLine (midiPreparationMessage);
    }
    else
    {
        settings.setValue (SettingsKey::midi, identifier);
        setStatusLine (utf8 (audioEngine.started() ? "MIDI-вход изменён. Звук и встреча продолжаются."
                                                   : "MIDI-вход выбран. Подключится при включении звука."));
    }

    updateControls();
}

void MainComponent::pollDevices()
{
    const auto status = audioEngine.pollStatus();
    // Accumulates until refreshDevicesOnceIdle clears it, so a change reported while audio is
    // running is not forgotten.
    deviceRefreshPending |= status.changed;

    if (status.changed || status.midiChanged)
    {
        // A capture message is not copied into lastStatus: updateDeviceHint asks the engine for it
        // directly, and a copy would stay after the engine had dropped it.
        if (status.message.isNotEmpty() && status.message != audioEngine.captureMessage())
            lastStatus = status.message;

        if (status.midiMessage.isNotEmpty())
            midiPreparationMessage = status.midiMessage;

        if (const auto message = status.message.isNotEmpty() ? status.message : status.midiMessage;
            message.isNotEmpty())
            setStatusLine (message);
    }

    // Runs on each poll and is quiet, so plugging in a device updates the list without reselecting
    // the input in the engine.
    refreshMidiInputs();
    refreshCameras();

    if (! audioEngine.started() || sidePanelPage == SidePanelPage::devices)
        askForCaptureSources();
}

void MainComponent::refreshDevicesOnceIdle()
{
    // A driver that has stopped is first reported by the engine; choosing the devices again would stop it unheard.
    if (! deviceRefreshPending || audioEngine.isRunning() || audioStartPending)
        return;

    // When a device has just failed, neither "ready" nor "unavailable" may take the place of what happened to it.
    const auto failure = lastStatus;
    // The failure is put back only if the status line still shows it, so a newer message is not
    // replaced by an old one.
    const auto failureShown = failure.isNotEmpty() && statusBar.statusLabel.getText() == failure;

    deviceRefreshPending = false;
    // Both refreshes are needed: the first covers the main device and the microphone's channels,
    // the second the list for a separate microphone.
    refreshDeviceNames();
    refreshVoiceDevice();

    if (failureShown)
        setStatusLine (lastStatus = failure);
}

} // namespace corvane
