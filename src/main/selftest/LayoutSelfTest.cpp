/*
 * Runs the whole self-test and holds the helpers that the checks share. The window's state is
 * noted, replaced by neutral content and the default layout, and put back after the script. Checks
 * report through expect, which counts failures and carries on, while reportCheckpoint logs the
 * state of the window for the first checkpoint that finds one. Meetings and audio starts are
 * pretended by writing to the window's own fields.
 */
#include "main/selftest/LayoutSelfTest.h"

#include "main/SettingsKeys.h"

namespace corvane
{
using namespace selftest;

bool MainComponent::verifyLayout (const juce::File& snapshotFolder)
{
    // Comes before the display check, so the settings test can also run headless.
    if (settingsStorage.settingsTestPhase.isNotEmpty())
        return verifySettingsPersistence();

    if (juce::Desktop::getInstance().isHeadless())
    {
        juce::Logger::writeToLog ("The layout self-test needs a display.");
        return false;
    }

    return LayoutSelfTest (*this, snapshotFolder).run();
}

LayoutSelfTest::LayoutSelfTest (MainComponent& component, juce::File folder)
    : main (component), snapshotFolder (std::move (folder))
{
}

// Keeps the user's values in locals and restores them once the script returns. The layout goes
// back through installLayout, so a failure to parse it also counts against the result.
bool LayoutSelfTest::run()
{
    auto& nameField = main.meeting.nameField;
    auto& avatarButton = main.meeting.avatarButton;
    const auto name = nameField.getText(), avatarText = avatarButton.getButtonText();
    const auto bounds = main.getBounds();
    const auto page = main.studioPage;
    const auto keyboardExpanded = main.keyboardExpandedSetting, mixerVisible = main.mixerVisibleSetting;
    const auto usersLayout = layout.toJson();

    // The snapshots may be passed on, so they show nothing of the user.
    const juce::ScopedValueSetter noAvatar (main.avatarId, juce::String());
    // Passing false keeps the text field from announcing the change as if the user had typed it.
    nameField.setText ("Synthetic musician", false);
    avatarButton.setButtonText ("Synthetic avatar");
    installLayout (WorkspaceLayout().toJson());

    runScript();

    main.hideProcessing();
    main.setBounds (bounds);
    installLayout (usersLayout);
    main.keyboardExpandedSetting = keyboardExpanded;
    main.mixerVisibleSetting = mixerVisible;
    main.storeWorkspaceSettings();
    main.setStudioView (page);
    nameField.setText (name, false);
    avatarButton.setButtonText (avatarText);
    return failures == 0;
}

// The order matters: checkChannelRefresh records the channels that checkOutputSelection and
// checkDeferredRefresh compare with. The default layout is installed again after the workspace
// checks, so the later ones do not depend on what those left.
void LayoutSelfTest::runScript()
{
    checkMeetingFormats();
    checkGuide();
    checkUpdateWindow();
    checkComputerKeys();
    checkParticipantTooltips();
    checkMidiSelection();
    checkCaptureSelection();
    checkRestoredAutoGain();
    checkChannelRefresh();
    checkUnavailableChannels();
    checkOutputSelection();
    checkDeferredRefresh();
    checkErrorSeparation();
    checkStatusLabels();

    sweepLayouts();
    checkWorkspace();
    checkWindowPlacement();

    installLayout (WorkspaceLayout().toJson());
    checkJoinGuards();
    checkSharedMetronome();
    checkInvitationControls();
    checkKeyboardToggle();
    checkMixerToggle();
    checkProcessingPanelSizes();
    checkVisibilityStability();
    checkMuteToggles();
    checkClipReset();
    checkGalleryReturn();
    checkLeaveCancelsAudio();

    expect (main.verifyMenus());
    reportCheckpoint ("shared menu commands and states");
}

// The default argument is evaluated at the call, so the logged place is that of the check and not
// of this method. A repeated failure at one place is counted again but logged once.
void LayoutSelfTest::expect (bool condition, std::source_location where)
{
    if (condition)
        return;

    ++failures;

    // A checkpoint holds dozens of expectations, and most of them are tried at dozens of sizes.
    const auto place =
        juce::String (where.file_name()).fromLastOccurrenceOf ("/", false, false) + ":" + juce::String (where.line());

    if (failedPlaces.addIfNotAlreadyThere (place))
        juce::Logger::writeToLog ("Unmet expectation: " + place + " at "
                                  + sizeName ({ main.getWidth(), main.getHeight() }));
}

void LayoutSelfTest::reportCheckpoint (const juce::String& name)
{
    // The order of the two conditions matters: while nothing has failed, the flag is not touched.
    // The first call after a failure sets it and logs, and later calls return here.
    if (failures == 0 || std::exchange (failureReported, true))
        return;

    juce::Logger::writeToLog ("FAIL checkpoint: " + name + "; size=" + sizeName ({ main.getWidth(), main.getHeight() })
                              + "; page=" + juce::String (int (main.studioPage))
                              + "; panel=" + juce::String (int (main.sidePanelPage)) + "; processing="
                              + juce::String (main.processingSource ? int (*main.processingSource) : -1));
}

void LayoutSelfTest::explainFailure (const juce::String& line) const
{
    if (failures > 0 && ! failureReported)
        juce::Logger::writeToLog (line);
}

// The generation advances on both setting and clearing, so a number noted before the call no
// longer matches.
void LayoutSelfTest::setAudioStartPending (bool pending)
{
    main.audioStartPending = pending;
    ++main.audioStartGeneration;
}

// Asks the meeting session itself, because main.meetingSnapshot may hold a pretended meeting.
bool LayoutSelfTest::isInactive() const
{
    return ! engine.started() && ! main.isCameraOpen() && ! main.meetingSession.snapshot().active;
}

LayoutSelfTest::Sound LayoutSelfTest::currentSound() const
{
    auto& controls = engine.controls;
    Sound sound { .mutes = { controls.muteVoice, controls.muteInstrument, controls.muteSynth } };

    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
        sound.gains[stage] = controls.gain (stage);

    return sound;
}

// Compares gains and mutes exactly with the saved ones, and requires the held note to be still
// sounding in the meters.
void LayoutSelfTest::expectSoundUnchanged()
{
    expect (currentSound() == savedSound && engine.meters.notes[layoutNote] != 0 && isInactive());
}

void LayoutSelfTest::installLayout (const juce::String& json)
{
    expect (layout.parse (json));
    main.saveWorkspace();
}

juce::String LayoutSelfTest::storedLayout() const
{
    return main.settings.getValue (SettingsKey::layout);
}

bool LayoutSelfTest::isStored (const char* key, bool value) const
{
    // The opposite value serves as the default, so a missing key never passes as stored: asking
    // for true reads false and fails.
    return main.settings.getBoolValue (key, ! value) == value;
}

void LayoutSelfTest::showMeeting (const MeetingSession::Snapshot& snapshot)
{
    main.meetingSnapshot = snapshot;

    if (main.layoutMode().isCompactStudioActive)
        main.layoutHeader();

    main.updateControls();
}

// Changes a copy; the window sees the pretended meeting once it is handed to showMeeting.
MeetingSession::Snapshot LayoutSelfTest::admitted() const
{
    auto snapshot = main.meetingSnapshot;
    snapshot.active = snapshot.live = true;
    return snapshot;
}

} // namespace corvane
