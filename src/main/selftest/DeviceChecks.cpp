/*
 * Drives the device choices of the running window and checks that refreshing the device lists
 * leaves them alone. The checks write to the settings or the boxes, call the window's own refresh
 * methods, and compare the selected ids before and after. The channel refresh check records
 * savedChannels, which the output and deferred refresh checks compare against, so it has to run
 * before them.
 */
#include "core/Text.h"
#include "main/DeviceLists.h"
#include "main/SettingsKeys.h"
#include "main/selftest/LayoutSelfTest.h"

namespace corvane
{
using namespace selftest;

namespace
{
// Joins the numbers for a log line: { 3, 2 } becomes 3/2.
juce::String counts (std::initializer_list<int> numbers)
{
    juce::StringArray texts;

    for (const int number : numbers)
        texts.add (juce::String (number));

    return texts.joinIntoString ("/");
}

// Returns a juce::String because two plain literals could not be joined with + in the log lines
// below.
juce::String digit (bool flag)
{
    return flag ? "1" : "0";
}
} // namespace

void LayoutSelfTest::checkMidiSelection()
{
    constexpr auto unplugged = "corvane-test-unavailable-midi";
    auto& box = main.devices.midiBox;

    main.settings.setValue (SettingsKey::midi, unplugged);
    // With the box emptied, the selection has to come back from the stored identifier. The second
    // pass then starts from the list that the first one built.
    box.clear (quietly);

    for (int refresh = 0; refresh < 2; ++refresh)
    {
        main.refreshMidiInputs();
        expect (main.selectedMidiIdentifier() == unplugged);
    }

    box.setSelectedId (noneId, quietly);
    main.refreshMidiInputs();
    expect (box.getSelectedId() == noneId);
    reportCheckpoint ("MIDI source selection");
}

// Goes through a system source, an application that is not available, and back to the hardware
// input. The two captures share chooseStoredCapture; settings and toggles are put back at the end.
void LayoutSelfTest::checkCaptureSelection()
{
    constexpr int roomForCaption = 32;
    auto& devices = main.devices;
    auto& box = devices.instrumentSourceBox;
    const auto savedId = main.settings.getValue (SettingsKey::applicationAudioInput);
    const auto savedName = main.settings.getValue (SettingsKey::applicationAudioName);
    const bool monitored = main.mixer.monitorToggle.getToggleState();
    const bool synthMuted = main.mixer.muteSynthToggle.getToggleState();

    // The window does not wait for a slow sound server, and offers nothing to capture until its first answer.
    main.collectCaptureSources (std::chrono::seconds (15));

    chooseStoredCapture ("corvane:system");
    expect (box.getText().contains (utf8 ("Весь звук компьютера")));
    main.showSidePanel (SidePanelPage::devices);
    // Scrolls so that the caption above the box is in the picture: a box at y = 200 gives position
    // 168, and one at y = 20 gives 0 instead of -12.
    main.column.settingsViewport.setViewPosition (0, std::max (0, box.getY() - roomForCaption));
    writeSnapshot ("system-audio-source");
    main.showSidePanel (SidePanelPage::none);
    reportCheckpoint ("system capture selection");

    const auto application = utf8 ("Проверка приложения");
    // The name has to be in the settings before chooseStoredCapture refreshes the list, because
    // the box is expected to show it.
    main.settings.setValue (SettingsKey::applicationAudioName, application);
    chooseStoredCapture ("corvane:winapp:42:100");
    expect (box.getText().contains (application) && box.getText().contains (utf8 ("недоступно")));
    reportCheckpoint ("unavailable application capture selection");

    // Id 1 is the hardware entry. Afterwards the engine holds no capture id, and the channel
    // controls that capturing had disabled can be used again.
    choose (box, 1);
    expect (engine.captureId().isEmpty() && ! engine.started());
    expect (devices.instrumentChannelBox.isEnabled() && devices.stereoToggle.isEnabled());
    reportCheckpoint ("hardware source restoration");

    // The settings go back before the refresh that reads them. The toggles are restored
    // separately, since the captures above switched monitoring off and muted the synth.
    main.settings.setValue (SettingsKey::applicationAudioInput, savedId);
    main.settings.setValue (SettingsKey::applicationAudioName, savedName);
    main.refreshCaptureSources();
    engine.selectCaptureSource (savedId);
    main.setStripToggle (GainStage::output, monitored);
    main.setStripToggle (GainStage::synth, synthMuted);
}

/** Capturing silences what would otherwise be heard twice, and takes the place of the sound card's channel. */
void LayoutSelfTest::chooseStoredCapture (const juce::String& id)
{
    auto& devices = main.devices;
    const int midiId = devices.midiBox.getSelectedId();

    main.settings.setValue (SettingsKey::applicationAudioInput, id);
    main.refreshCaptureSources();
    // Calling the handler directly takes the path of a user's choice, from the box to the engine.
    devices.instrumentSourceBox.onChange();

    expect (engine.captureId() == id && ! engine.started());
    expect (! main.mixer.monitorToggle.getToggleState() && main.mixer.muteSynthToggle.getToggleState());
    expect (devices.midiBox.getSelectedId() == midiId);
    expect (! devices.instrumentChannelBox.isEnabled() && ! devices.stereoToggle.isEnabled());

    // Another refresh must find the same source again. Box ids start at 1 and the list of source
    // ids at 0, so id 3 is looked up at index 2.
    main.refreshCaptureSources();
    expect (main.captureSourceIds[devices.instrumentSourceBox.getSelectedId() - 1] == id);
}

void LayoutSelfTest::checkChannelRefresh()
{
    auto& voice = main.devices.voiceChannelBox;
    auto& instrument = main.devices.instrumentChannelBox;
    savedChannels = chosenChannels();

    for (const bool lastChannel : { true, false })
    {
        // Tries both ends of the list. A box with three items gets id 3 in the first pass; an
        // empty one has a count of 0, which std::max raises to noneId.
        for (auto* box : { &voice, &instrument })
            box->setSelectedId (lastChannel ? std::max (noneId, box->getNumItems()) : noneId, quietly);

        const auto chosen = chosenChannels();
        main.refreshMidiInputs();
        main.refreshDeviceNames();
        main.refreshVoiceDevice();
        main.refreshDeviceFormats();
        expect (chosenChannels() == chosen);
        reportCheckpoint ("device channel refresh");
    }

    // Counted before the boxes are filled again, so that the failure line tells what the refreshes
    // had left in them.
    const auto previousItems = counts ({ voice.getNumItems(), instrument.getNumItems() });
    fillChannelBox (voice, engine.microphoneChannelNames(), savedChannels.first);
    fillChannelBox (instrument, engine.inputChannelNames(), savedChannels.second);
    expect (chosenChannels() == savedChannels);
    // Has to precede reportCheckpoint, which marks the failure as reported and so silences later
    // explanations.
    explainFailure ("Channel restoration: previous items=" + previousItems + "; catalog=" + channelCatalogSizes());
    reportCheckpoint ("channel selection fixture restoration");
}

// Uses a box of its own to show that a chosen channel outlives a time without channels. Id 1 means
// no channel and the names start at id 2, so id 4 is "Input 3".
void LayoutSelfTest::checkUnavailableChannels()
{
    const juce::StringArray names { "Input 1", "Input 2", "Input 3" };
    juce::ComboBox box;

    fillChannelBox (box, names, 4);
    expect (box.getSelectedId() == 4 && box.isItemEnabled (4));

    // Without names the list is still filled up to the selected id, and that item is disabled. The
    // returning names then enable the same id again.
    fillChannelBox (box, {}, box.getSelectedId());
    expect (box.getSelectedId() == 4 && box.getNumItems() == 4 && ! box.isItemEnabled (4));

    fillChannelBox (box, names, box.getSelectedId());
    expect (box.getSelectedId() == 4 && box.getText() == "Input 3" && box.isItemEnabled (4));

    fillChannelBox (box, {}, 1);
    expect (box.getSelectedId() == 1 && box.getNumItems() == 1);

    fillChannelBox (box, {}, 2);
    expect (box.getSelectedId() == 2 && box.getNumItems() == 2 && ! box.isItemEnabled (2));
    reportCheckpoint ("unavailable channel restoration");
}

/** Where one device is both input and output, another output rightly brings other channels. */
void LayoutSelfTest::checkOutputSelection()
{
    auto& box = main.devices.outputBox;

    if (engine.hasSeparateInputsAndOutputs (main.devices.driverBox.getSelectedItemIndex()) && box.getNumItems() >= 2)
    {
        const int previousId = box.getSelectedId();
        // Steps to the next output and wraps round: with two items and index 1 selected, (1 + 1) %
        // 2 gives index 0.
        choose (box, box.getItemId ((box.getSelectedItemIndex() + 1) % box.getNumItems()));
        expect (chosenChannels() == savedChannels);
        choose (box, previousId);
    }

    reportCheckpoint ("output device selection");
}

// A device refresh requested while audio is starting has to wait, and must be carried out by the
// same call once the start is over. The start is pretended through its flag, so no device is
// opened.
void LayoutSelfTest::checkDeferredRefresh()
{
    main.deviceRefreshPending = true;
    setAudioStartPending (true);
    const int generation = main.audioStartGeneration;
    const auto before = audioPreparationState();

    main.refreshDevicesOnceIdle();
    expect (main.deviceRefreshPending && main.audioStartPending);
    reportCheckpoint ("deferred pending audio refresh");

    setAudioStartPending (false);
    main.refreshDevicesOnceIdle();
    const bool stale = main.audioStartPending && main.audioStartGeneration == generation;

    if (stale)
        setAudioStartPending (false);

    expect (! stale && ! main.deviceRefreshPending && chosenChannels() == savedChannels);
    explainFailure ("Audio refresh before: " + before);
    explainFailure ("Audio refresh after: " + audioPreparationState() + "; stale-ticket completion=" + digit (stale)
                    + "; evaluated=" + digit (! main.deviceRefreshPending));
    reportCheckpoint ("pending audio refresh");
}

void LayoutSelfTest::checkErrorSeparation()
{
    const juce::String audioError = "test audio error", midiError = "test MIDI error";
    // Both setters put the window's own messages back at the end of the scope, whatever is
    // assigned in between.
    const juce::ScopedValueSetter audioFailed (main.lastStatus, audioError);
    const juce::ScopedValueSetter midiFailed (main.midiPreparationMessage, midiError);
    const auto& hint = main.devices.deviceHintLabel;

    choose (main.devices.midiBox, noneId);
    expect (main.lastStatus == audioError && main.midiPreparationMessage.isEmpty() && hint.getText() == audioError);

    // With no audio error left to display, the hint must not keep showing the MIDI error that the
    // choice has just cleared.
    main.lastStatus.clear();
    main.midiPreparationMessage = midiError;
    choose (main.devices.midiBox, noneId);
    expect (main.midiPreparationMessage.isEmpty() && ! hint.getText().contains (midiError));
    reportCheckpoint ("device error separation");
}

// Voice comes first and instrument second; checkChannelRefresh relies on this order when it
// refills the boxes.
std::pair<int, int> LayoutSelfTest::chosenChannels() const
{
    return { main.devices.voiceChannelBox.getSelectedId(), main.devices.instrumentChannelBox.getSelectedId() };
}

// Counts the engine's names without the entry for no channel, so three names correspond to a box
// of four items.
juce::String LayoutSelfTest::channelCatalogSizes() const
{
    return counts ({ engine.microphoneChannelNames().size(), engine.inputChannelNames().size() });
}

juce::String LayoutSelfTest::audioPreparationState() const
{
    const auto& d = main.devices;

    return "pending=" + digit (main.deviceRefreshPending) + "; request=" + digit (main.audioStartPending)
           + "; running=" + digit (engine.started())
           + "; channels=" + counts ({ d.voiceChannelBox.getNumItems(), d.instrumentChannelBox.getNumItems() })
           + "; expected=" + counts ({ savedChannels.first, savedChannels.second }) + "; choices(driver/input/output)="
           + counts ({ d.driverBox.getNumItems(), d.inputBox.getNumItems(), d.outputBox.getNumItems() })
           + "; main=" + d.driverBox.getText() + "/" + d.inputBox.getText() + " -> " + d.outputBox.getText()
           + "; voice=" + d.microphoneDriverBox.getText() + "/" + d.microphoneDeviceBox.getText()
           + "; catalog=" + channelCatalogSizes();
}

} // namespace corvane
