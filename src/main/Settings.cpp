/*
 * Carries the main window's settings between the settings file, the controls on screen and the
 * audio engine. Restoring checks or limits many stored values, sets the controls without
 * notifications and therefore passes the values to the engine itself. Device settings depend on
 * order: drivers are chosen first, then the device lists are refreshed, and only then are channels
 * restored. Saving collects the current values, keeps old ones where a missing device has nothing
 * to tell, and writes the file at the end.
 */
#include "main/MainComponent.h"

#include "core/BuildInfo.h"
#include "core/Text.h"
#include "main/SettingsKeys.h"
#include "meeting/GeneratedName.h"
#include "meeting/MeetingInvite.h"
#include "ui/EngineView.h"
#include "ui/StoredNumber.h"
#include "ui/processing/ProcessingSettings.h"

namespace corvane
{
namespace
{
// Setting a control this way does not run its handlers. Whatever a handler would have done for the
// engine must therefore be done by hand next to it.
constexpr auto quietly = juce::dontSendNotification;

/** By `GainStage`. */
constexpr std::array<double, GainStage::count> defaultGainDb { 0.0, 0.0, -12.0, -6.0, -12.0 };

// Returns a position in driverNames(), or -1 if no driver has outputs, which leaves the driver box
// without a selection.
int firstDriverWithOutputs (const AudioEngine& engine)
{
    for (int driver = 0; driver < engine.driverNames().size(); ++driver)
        if (! engine.outputDeviceNames (driver).isEmpty())
            return driver;

    return -1;
}

/** Item 1 of these boxes stands for "none", which is stored as an empty text. */
juce::String chosenName (const juce::ComboBox& box)
{
    // Id 0, meaning nothing is selected, gives an empty text as well.
    return box.getSelectedId() > 1 ? box.getText() : juce::String();
}
} // namespace

void MainComponent::restoreSettings()
{
    loadProcessingSettings (audioEngine, settings);
    restoreSoundSettings();
    restoreMeetingSettings();
    restoreDeviceSettings();
    restoreMetronomeSettings();

    keyboard.followToggle.setToggleState (settings.getBoolValue (SettingsKey::followPlaying, true), quietly);
    keyboardExpandedSetting = settings.getBoolValue (SettingsKey::keyboardVisible, true);
    mixerVisibleSetting = settings.getBoolValue (SettingsKey::mixerVisible, true);
    // A missing setting reads as 0 and opens the lesson page; any positive number opens the
    // gallery.
    studioPage = settings.getIntValue (SettingsKey::studioView) > 0 ? StudioPage::gallery : StudioPage::lesson;

    refreshCameras();
    refreshCaptureSources();

    // A capture source that cannot be selected does not stop the start; the problem is only
    // reported in the status line.
    if (const auto problem = audioEngine.selectCaptureSource (settings.getValue (SettingsKey::applicationAudioInput));
        problem.isNotEmpty())
        setStatusLine (problem);
}

void MainComponent::restoreSoundSettings()
{
    auto& controls = audioEngine.controls;

    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        auto& slider = mixer.gainSlider (stage);
        // The slider limits the stored number to its own range, and the engine gets the value read
        // back from it, so the two agree even if the file holds something out of range.
        slider.setValue (storedNumber (settings, SettingsKey::gainDb[stage], defaultGainDb[stage]), quietly);
        setGainDb (controls, stage, slider.getValue());
    }

    // Sets engine and toggle from one read of the setting. A key that is not in the file reads as
    // false, so the channel starts unmuted.
    const auto restoreMute = [this] (juce::ToggleButton& toggle, std::atomic<bool>& muted, const char* key)
    {
        muted = settings.getBoolValue (key);
        toggle.setToggleState (muted, quietly);
    };

    restoreMute (mixer.muteVoiceToggle, controls.muteVoice, SettingsKey::voiceMuted);
    restoreMute (mixer.muteInstrumentToggle, controls.muteInstrument, SettingsKey::instrumentMuted);
    restoreMute (mixer.muteSynthToggle, controls.muteSynth, SettingsKey::synthMuted);

    // The number becomes an enum value, so it is first forced into the enum's range: -3 turns into
    // 0. The box item is one higher, here 1.
    const auto sound = std::clamp (settings.getIntValue (SettingsKey::midiSound), 0, int (MidiSound::organ));
    audioEngine.synth.midiSound = MidiSound (sound);
    devices.midiSoundBox.setSelectedId (sound + 1, quietly);

    devices.calibrationSlider.setValue (storedNumber (settings, SettingsKey::outputCalibrationMs, 0.0), quietly);
    controls.outputCalibrationMs = devices.calibrationSlider.getValue();
}

void MainComponent::restoreMeetingSettings()
{
    const auto server = settings.getValue (SettingsKey::server);
    // A stored address that isAllowedServerUrl() refuses is replaced in the field by the built-in
    // default.
    meeting.serverField.setText (isAllowedServerUrl (server) ? server : juce::String (build::defaultServer), false);

    const auto name = normaliseDisplayName (settings.getValue (SettingsKey::displayName));
    // If no usable name is stored, one is generated. It becomes permanent at the next save, which
    // stores what the field contains.
    meeting.nameField.setText (name.isNotEmpty() ? name : generateDisplayName(), false);

    // A number outside the range of role ids moves to the nearer end, so the box always has a role
    // selected.
    meeting.roleBox.setSelectedId (std::clamp<int> (settings.getIntValue (SettingsKey::lessonRole),
                                                    MeetingControls::musicianId, MeetingControls::studentId),
                                   quietly);
    meeting.relayToggle.setToggleState (settings.getBoolValue (SettingsKey::relayOnly), quietly);
    setAvatar (settings.getValue (SettingsKey::avatar));
}

void MainComponent::restoreDeviceSettings()
{
    const auto stored = [this] (const char* key) { return settings.getValue (key); };

    // A driver that is gone stays listed and chosen after the real ones, as a device does: nothing else is opened
    // unasked, and the choice is still there when the driver is back.
    const auto listedWith = [this] (const juce::String& storedDriver)
    {
        auto drivers = audioEngine.driverNames();

        if (storedDriver.isNotEmpty())
            drivers.addIfNotAlreadyThere (storedDriver);

        return drivers;
    };

    const auto mainDriver = stored (SettingsKey::driver);
    const auto mainDrivers = listedWith (mainDriver);
    // Without a stored driver the choice falls on the first one that has any outputs, not simply
    // on the first in the list.
    devices.driverBox.addItemList (mainDrivers, 1);
    devices.driverBox.setSelectedItemIndex (
        mainDriver.isNotEmpty() ? mainDrivers.indexOf (mainDriver) : firstDriverWithOutputs (audioEngine), quietly);

    const auto voiceDriver = stored (SettingsKey::voiceDriver);
    const auto drivers = listedWith (voiceDriver);
    // Item 1 is the main device and drivers start at 2. With no stored driver indexOf() gives -1,
    // and -1 + 2 selects item 1; the driver at position 0 gets id 2.
    devices.microphoneDriverBox.addItem (utf8 ("Основное устройство"), 1);
    devices.microphoneDriverBox.addItemList (drivers, 2);
    devices.microphoneDriverBox.setSelectedId (drivers.indexOf (voiceDriver) + 2, quietly);

    // These refreshes have to come before the comparisons below, which read the device names from
    // the boxes.
    refreshDeviceNames();
    refreshVoiceDevice();
    refreshMidiInputs();

    // A channel number means something only on the device for which it was chosen.
    const bool sameInput = devices.driverBox.getText() == stored (SettingsKey::driver)
                           && devices.inputBox.getText() == stored (SettingsKey::input);
    // Without a driver of its own the microphone is on the main device, so the main input decides
    // whether the voice channel still applies.
    const bool sameMicrophone =
        voiceDriver.isEmpty() ? sameInput : devices.microphoneDeviceBox.getText() == stored (SettingsKey::voiceInput);

    if (sameInput)
    {
        restoreChannelChoice (devices.instrumentChannelBox, SettingsKey::instrumentChannel);
        devices.stereoToggle.setToggleState (settings.getBoolValue (SettingsKey::stereo), quietly);
    }

    if (sameMicrophone)
        restoreChannelChoice (devices.voiceChannelBox, SettingsKey::voiceChannel);
}

void MainComponent::restoreMetronomeSettings()
{
    metronome.tempoSlider.setValue (storedNumber (settings, SettingsKey::tempo, metronome.tempoSlider.getValue()),
                                    quietly);
    // The value was set without notification, so the handler is called by hand to do its work. It
    // must be assigned before the settings are restored, because calling an empty std::function
    // throws.
    metronome.tempoSlider.onValueChange();

    const auto meter = storedNumber (settings, SettingsKey::meter, metronome.meterBox.getSelectedId());
    // Items are numbered from 1, so the number of items is also the highest id: with six items a
    // stored 9 becomes 6.
    metronome.meterBox.setSelectedId (std::clamp (meter, 1, metronome.meterBox.getNumItems()), quietly);
    metronome.meterBox.onChange();

    // Looked up among the items the box has after the metre's handler has run. A pulse that is not
    // there leaves the present selection.
    if (const auto pulse = settings.getIntValue (SettingsKey::pulse); metronome.pulseBox.indexOfItemId (pulse) >= 0)
        metronome.pulseBox.setSelectedId (pulse, quietly);

    metronome.pulseBox.onChange();
    audioEngine.controls.clickMuted = settings.getBoolValue (SettingsKey::metronomeDisabled);
}

void MainComponent::saveSettings()
{
    saveDeviceSettings();

    // Gains are read from the engine's controls and not from the sliders, so what is stored is
    // what is in use.
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
        settings.setValue (SettingsKey::gainDb[stage], gainDbOf (audioEngine.controls, stage));

    // One table for values of different types, which juce::var can hold side by side. Values that
    // are stored only under a condition are handled separately below.
    const std::pair<const char*, juce::var> values[] {
        { SettingsKey::voiceMuted, mixer.muteVoiceToggle.getToggleState() },
        { SettingsKey::instrumentMuted, mixer.muteInstrumentToggle.getToggleState() },
        { SettingsKey::synthMuted, mixer.muteSynthToggle.getToggleState() },
        { SettingsKey::displayName, normaliseDisplayName (meeting.nameField.getText()) },
        { SettingsKey::lessonRole, meeting.roleBox.getSelectedId() },
        { SettingsKey::tempo, metronome.tempoSlider.getValue() },
        { SettingsKey::pulse, metronome.pulseBox.getSelectedId() },
        { SettingsKey::relayOnly, meeting.relayToggle.getToggleState() },
        { SettingsKey::followPlaying, keyboard.followToggle.getToggleState() },
        { SettingsKey::camera, cameraControls.cameraBox.getText() },
        { SettingsKey::studioView, int (studioPage) },
        { SettingsKey::metronomeDisabled, audioEngine.controls.clickMuted.load() },
    };

    for (const auto& [key, value] : values)
        settings.setValue (key, value);

    // A meeting can bring a metre that the box has no item for.
    if (const auto meter = metronome.meterBox.getSelectedId(); meter > 0)
        settings.setValue (SettingsKey::meter, meter);

    storeOwnServer();
    storeWorkspaceSettings();
    // Everything above only changes values in memory; this writes them to the file in one go.
    settings.saveIfNeeded();
}

/** Neither what a link put into the field nor a half-typed address replaces the stored one. */
void MainComponent::storeOwnServer()
{
    if (const auto server = meeting.serverField.getText().trim(); ! serverFromLink && isAllowedServerUrl (server))
        settings.setValue (SettingsKey::server, server);
}

/** What a missing device cannot tell, its formats and channels, keeps the stored value for when it is back. */
void MainComponent::saveDeviceSettings()
{
    // Item 1 means the main device, so only a higher id is a driver of the microphone's own.
    const bool separateMicrophone = devices.microphoneDriverBox.getSelectedId() > 1;
    const bool hasInputs = ! audioEngine.inputChannelNames().isEmpty();

    settings.setValue (SettingsKey::driver, devices.driverBox.getText());
    settings.setValue (SettingsKey::input, chosenName (devices.inputBox));
    settings.setValue (SettingsKey::output, devices.outputBox.getText());
    settings.setValue (SettingsKey::midi, selectedMidiIdentifier());
    settings.setValue (SettingsKey::voiceDriver, chosenName (devices.microphoneDriverBox));
    // Emptied when the microphone uses the main device, so that no old device name stays next to
    // an empty driver.
    settings.setValue (SettingsKey::voiceInput, separateMicrophone ? devices.microphoneDeviceBox.getText() : "");
    settings.setValue (SettingsKey::stereo, devices.stereoToggle.getToggleState());

    // A rate of zero is not a real one and must not replace the stored value; the buffer size
    // below follows the same rule.
    if (const auto rate = audioEngine.sampleRates()[devices.rateBox.getSelectedItemIndex()]; rate > 0.0)
        settings.setValue (SettingsKey::rate, rate);

    if (const auto size = audioEngine.bufferSizes()[devices.bufferBox.getSelectedItemIndex()]; size > 0)
        settings.setValue (SettingsKey::buffer, size);

    // The voice channel belongs to whichever device carries the microphone. With a separate one
    // that device must be open, otherwise the main device must have inputs; if not, the stored
    // channel stays.
    if (separateMicrophone ? audioEngine.microphoneDevice() != nullptr : hasInputs)
        settings.setValue (SettingsKey::voiceChannel, devices.voiceChannelBox.getSelectedId());

    if (hasInputs)
        settings.setValue (SettingsKey::instrumentChannel, devices.instrumentChannelBox.getSelectedId());
}

juce::String MainComponent::savedWindowState() const
{
    return settings.getValue (SettingsKey::mainWindow);
}

void MainComponent::storeWindowState (const juce::String& state)
{
    // Saved at once, so the window's state does not depend on a later saveSettings().
    settings.setValue (SettingsKey::mainWindow, state);
    settings.saveIfNeeded();
}

} // namespace corvane
