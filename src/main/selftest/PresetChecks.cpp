/*
 * Applies a studio preset on top of a given layout and checks at many window sizes that panels,
 * toolbar, tuner and inspector have room and stand where they should. checkPreset leads:
 * applyPreset chooses the preset through the toolbar and returns the resulting layout as JSON, the
 * helpers examine one size at a time, and the JSON is compared once more at the end. Resizing and
 * opening panels must therefore leave no trace in the layout. Helpers that open a panel or replace
 * the meeting snapshot undo this before they return, because the next size carries on from there.
 */
#include "main/CommandIds.h"
#include "main/selftest/LayoutSelfTest.h"
#include "ui/TunerView.h"
#include "ui/processing/ProcessingPanel.h"

namespace corvane
{
using namespace selftest;

namespace
{
/** What a 13-inch laptop leaves for the window. */
constexpr juce::Point<int> smallLaptop { 1280, 752 };

// The entry smallLaptop has to stay in this list, since the metronome and inspector checks run at
// that size alone.
constexpr juce::Point<int> presetSizes[] { { 960, 600 },  { 1920, 1040 }, { 2560, 1400 }, { 3440, 1400 },
                                           { 1536, 832 }, { 1280, 691 },  { 1280, 720 },  smallLaptop,
                                           { 1512, 928 }, { 1440, 884 },  { 1710, 1052 }, { 2752, 1120 } };
} // namespace

juce::String LayoutSelfTest::applyPreset (int preset, const juce::String& base)
{
    WorkspaceLayout before, stored;
    expect (before.parse (base));

    // Items in the box are numbered from firstPresetId, so preset 0 is that very id.
    choose (main.toolbar.profileBox, WorkspaceControls::firstPresetId + preset);
    expect (main.studioPage == StudioPage::lesson && ! view.isEditing() && ! isOnScreen (Panel::inspector));
    expect (main.toolbar.profileBox.getText() == presetName (preset));
    expect (layout.profiles.size() == before.profiles.size() + 1);
    expect (stored.parse (storedLayout()) && stored.toJson() == layout.toJson());

    // Cutting the stored layout back to its earlier length and selection must give the old one
    // again. If two profiles became three, the third is dropped and the first two have to be
    // unchanged. The minimum keeps the list from being padded with empty profiles when the preset
    // was not added.
    stored.profiles.resize (std::min (stored.profiles.size(), before.profiles.size()));
    stored.selected = before.selected;
    expect (stored == before);
    return layout.toJson();
}

void LayoutSelfTest::checkPreset (int preset, const juce::String& base)
{
    const bool isForLaptops = preset == airVocal || preset == airSolfege;
    // Presets count from 0 in the code and from 1 in reports and picture names.
    const juce::String number (preset + 1);

    main.setSize (smallLaptop.x, smallLaptop.y);
    installLayout (base);
    // The gallery and an open side panel are the opposite of what applyPreset expects, so the
    // lesson page and the closed inspector must be the preset's own doing.
    main.setStudioView (StudioPage::gallery);
    main.showSidePanel (SidePanelPage::devices);
    const auto applied = applyPreset (preset, base);

    for (const auto size : presetSizes)
    {
        main.setSize (size.x, size.y);
        expect (view.verifyGeometry());
        expect (view.verifyStableVisibility());

        if (isForLaptops)
            checkLaptopPreset (preset, size);

        checkMeetingToolbar();
        writeSnapshot ("preset-" + number + "-" + sizeName (size), { .withParticipants = isForLaptops });

        if (size == smallLaptop && main.layoutMode().isCompactStudioActive)
        {
            // These pictures have no preset in their names, so just one preset takes them and the
            // others don't write over them.
            checkFloatingMetronome (preset == airVocal);
            checkCompactInspector (preset == airVocal);
        }
    }

    // All the sizes and panels gone through above must have left the layout exactly as the preset
    // made it.
    expect (layout.toJson() == applied);
    expectSoundUnchanged();
    main.showSidePanel (SidePanelPage::devices);
    expect (isOnScreen (Panel::inspector) && view.verifyGeometry());
    main.showSidePanel (SidePanelPage::none);
    reportCheckpoint ("studio preset viewport " + number);
}

void LayoutSelfTest::checkLaptopPreset (int preset, Size size)
{
    const bool compact = main.layoutMode().isCompactStudioActive;
    // Either limit is enough: 1710 x 1052 is compact for its width, while 1920 x 1040 is not
    // compact at all.
    expect (compact == (size.x < 1760 || size.y < 900));

    // Below 1280 points in width, as at 960 x 600, nothing more is promised about where the panels
    // stand.
    if (size.x < smallLaptop.x)
        return;

    const auto& mixer = main.mixer;
    const auto people = host (Panel::people), microphone = host (Panel::microphone), keys = host (Panel::keyboard);
    const bool roomy = size.x >= 1800 && size.y >= 1000;

    expect (! microphone.isEmpty() && isInView (mixer.muteVoiceToggle));
    expect (compact ? isInView (mixer.voiceGainSlider) : isInView (mixer.processingButtons[GainStage::voice]));
    expect (isOnScreen (Panel::instrument) == compact);
    expect (main.galleryView.getWidth() >= 500 && main.galleryView.getHeight() >= (compact ? 400 : 162));
    // The condition as a whole chooses the branch: people stand to the right of the microphone
    // when compact or in the wide variant, and above it otherwise.
    expect (compact || main.wideVariantInUse ? people.getX() >= microphone.getRight()
                                             : microphone.getY() >= people.getBottom());
    expect (view.isPanelShown (Panel::inspector) == roomy);
    // Written as "not roomy, or it holds", so smaller windows pass without the inspector being
    // looked at.
    expect (! roomy || host (Panel::inspector).getX() >= people.getRight());
    checkVoiceTuner (size);

    // The vocal preset has no keyboard and ends here. What follows concerns the other laptop
    // preset, as checkPreset passes no third one.
    if (preset == airVocal)
        return expect (! main.keyboardExpandedSetting && main.mixerVisibleSetting && keys.isEmpty());

    expect (main.keyboardExpandedSetting && isInView (main.piano));
    expect (! keys.isEmpty() && keys.getY() >= people.getBottom());
    expect (! compact || keys.getHeight() == compactKeyboardHeight);
}

void LayoutSelfTest::checkVoiceTuner (Size size)
{
    const auto& tuner = *main.tunerViews[GainStage::voice];
    const bool compact = main.layoutMode().isCompactStudioActive;
    // A low or ultra-wide window has width to spare, so the tuner goes beside the gallery.
    // Elsewhere it lies below, and at 1280 x 752, which is compact, it is a strip 34 high.
    const bool beside = ! compact && (size.y < 730 || isUltraWide (size.x, size.y));

    expect (tuner.getParentComponent() == &view.canvas (Panel::people) && tuner.isVisible());
    expect (beside ? tuner.getX() >= main.galleryView.getRight() : tuner.getY() >= main.galleryView.getBottom());
    expect (! compact || (tuner.getHeight() == 34 && ! isOnScreen (Panel::metronome)));
}

/** All that is needed during a lesson fits into the header. */
void LayoutSelfTest::checkMeetingToolbar()
{
    const auto& toolbar = main.toolbar;
    const auto& header = main.header;
    // An admitted meeting is shown for the measurement because the leave button belongs to the
    // group, and the copy brings the earlier state back.
    const auto before = main.meetingSnapshot;
    showMeeting (admitted());

    // The fourth place is taken by a different button in the compact studio, and the small layout
    // menu button needs a width of just 30 instead of 60.
    const auto& fourth = main.layoutMode().isCompactStudioActive ? toolbar.layoutMenuButton : toolbar.processingButton;
    const Controls controls { &toolbar.profileBox,  &toolbar.mixerToggle,
                              &toolbar.keysButton,  &fourth,
                              &header.inviteButton, &header.microphoneButton,
                              &header.cameraButton, &main.meeting.leaveButton };

    for (const auto* control : controls)
        expect (control->isVisible() && control->getWidth() >= (control == &toolbar.layoutMenuButton ? 30 : 60));

    checkGroup (main.headerBounds, controls);
    showMeeting (before);
}

void LayoutSelfTest::checkFloatingMetronome (bool takeSnapshot)
{
    // The place of the people panel is noted before the metronome opens. Finding it unchanged
    // afterwards shows that the metronome floats above the stage and takes no room from it.
    const auto people = host (Panel::people);
    const auto before = main.meetingSnapshot;
    auto playing = admitted();
    playing.current.playing = true;
    showMeeting (playing);

    expect (main.commandManager.invokeDirectly (CommandIds::toggleMetronomePanel, false));
    expect (main.toolbar.tempoButton.isVisible() && isOnScreen (Panel::metronome) && host (Panel::people) == people);

    // The tempo button closes the panel again, which must not stop the metronome for everybody.
    click (main.toolbar.tempoButton);
    expect (main.meetingSnapshot.current.playing && ! isOnScreen (Panel::metronome));
    showMeeting (before);

    if (takeSnapshot)
    {
        // The two toggles belong together: the second closes what the first opened, and
        // checkCompactInspector starts with a toggle of its own.
        view.togglePanel (Panel::metronome);
        writeSnapshot ("air13-metronome-" + sizeName (smallLaptop),
                       { .withParticipants = true, .metronomePlaying = true });
        view.togglePanel (Panel::metronome);
    }

    reportCheckpoint ("Air 13 metronome visibility, stage geometry and playback");
}

void LayoutSelfTest::checkCompactInspector (bool takeSnapshot)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    const auto& devices = main.devices;
    auto& column = main.column;
    auto& mixerToggle = main.toolbar.mixerToggle;

    main.showProcessing (GainStage::voice, false, true);
    // The panel is dereferenced after showProcessing, which is the call that opens the voice
    // channel here.
    const auto& processing = *main.processingPanel;
    expect (devices.microphoneDeviceBox.isVisible() && devices.voiceChannelBox.isVisible());
    expect (column.detailsButton.isVisible() && reads (column.detailsButton, "Обработка ▸"));
    expect (! devices.rateBox.isVisible() && ! devices.bufferBox.isVisible() && ! processing.isVisible());

    // Escape puts away one thing at a time, the floating metronome first.
    view.togglePanel (Panel::metronome);
    // While the metronome floats, the column's close button must not hold the Escape shortcut, or
    // one key press would close the inspector instead. Once the metronome is gone the button has
    // the shortcut back, and the voice channel is still open.
    expect (! column.closeButton.isRegisteredForShortcut (escape));
    expect (view.keyPressed (escape));
    expect (column.closeButton.isRegisteredForShortcut (escape) && main.processingSource == GainStage::voice);

    if (takeSnapshot)
        writeSnapshot ("air13-channel-" + sizeName (smallLaptop), { .withParticipants = true });

    click (column.detailsButton);
    expect (processing.isVisible() && ! processing.getBounds().isEmpty());

    click (column.closeButton);
    // With the mixer hidden, the devices page has to open by itself: it shows the rate and buffer
    // boxes, but the microphone panel stays away.
    click (mixerToggle);
    main.showSidePanel (SidePanelPage::devices);
    expect (! mixerToggle.getToggleState() && view.isPanelShown (Panel::inspector) && ! isOnScreen (Panel::microphone));
    expect (devices.rateBox.isVisible() && devices.bufferBox.isVisible());

    // Undoes the two steps above, as checkPreset goes on to further sizes with the same window.
    click (column.closeButton);
    click (mixerToggle);
    reportCheckpoint ("Air 13 compact channel inspector and independent audio devices");
}

} // namespace corvane
