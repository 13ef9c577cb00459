/*
 * Checks the studio as it stands when called: children lie inside their parents, controls are
 * shown or hidden as the settings say, and related controls fit their area without overlapping.
 * checkStudioLayout runs the whole set in turn and ends with a checkpoint. What is expected
 * follows from main's settings and current page, so a caller arranges the window first and then
 * calls it. Failures go to expect, and those of bounds and overlap also leave a log line with the
 * control's title.
 */
#include "main/selftest/LayoutSelfTest.h"

namespace corvane
{
using namespace selftest;

namespace
{
// Compares each control's own flag, which stays true inside a hidden parent, so this does not
// prove that a control is on screen. The pointers must not be null.
bool areAll (bool visible, std::initializer_list<const juce::Component*> controls)
{
    return std::ranges::all_of (controls, [visible] (auto* control) { return control->isVisible() == visible; });
}
} // namespace

void LayoutSelfTest::checkStudioLayout()
{
    checkChildrenFit (main, "Studio layout: ");

    // The settings surface is measured only while its viewport is visible.
    if (main.column.settingsViewport.isVisible())
        checkChildrenFit (main.column.studioSurface, "Studio settings: ");

    checkVisibility();
    checkKeyboardPanel();
    checkBars();
    checkMeetingPage();
    checkSoundPanels();
    expect (view.verifyGeometry());
    reportCheckpoint ("layout bounds and visibility");
}

// Looks at direct children only, so a nested surface needs a call of its own.
void LayoutSelfTest::checkChildrenFit (const juce::Component& parent, const char* label)
{
    for (const auto* child : parent.getChildren())
    {
        const auto bounds = child->getBounds();

        // Touching the edge is allowed: in a parent of 100 by 50, a child at (0, 0, 100, 50)
        // passes and the same child at (1, 0) fails. A visible child without any area fails too,
        // as nobody could see or click it.
        if (child->isVisible() && (bounds.isEmpty() || ! parent.getLocalBounds().contains (bounds)))
        {
            juce::Logger::writeToLog (label + child->getTitle() + " " + bounds.toString());
            expect (false);
        }
    }
}

void LayoutSelfTest::checkVisibility()
{
    auto& mixer = main.mixer;
    const auto& metronome = main.metronome;

    // The strips follow the setting in both directions: with the mixer off, one control left
    // visible is a failure.
    for (std::size_t stage = 0; stage < numChannelStrips; ++stage)
        expect (areAll (main.mixerVisibleSetting,
                        { &mixer.gainSlider (stage), &mixer.stripToggle (stage), &mixer.processingButtons[stage] }));

    // These stay visible whatever the mixer setting or page. The click controls belong to the
    // mixer object but count as part of the metronome, so hiding the mixer must not take them
    // along.
    expect (areAll (true, { &metronome.metronomeButton, &metronome.tempoSlider, &metronome.meterBox,
                            &metronome.pulseBox, &metronome.applyMetronomeButton, &metronome.clickModeBox,
                            &mixer.clickGainSlider, &mixer.processingButtons[GainStage::click],
                            &mixer.stripInfoLabels[GainStage::click], &main.statusBar.audioButton,
                            &main.keyboard.keyboardToggle, &main.galleryView, &main.toolbar.mixerToggle }));
    // The visible flag says nothing about size, and without this toggle a hidden mixer could not
    // be brought back from the toolbar.
    expect (! main.toolbar.mixerToggle.getBounds().isEmpty());
}

void LayoutSelfTest::checkKeyboardPanel()
{
    constexpr int foldedHeight = 32;
    const auto& keyboard = main.keyboard;
    // The gallery page hides the keys even when the setting asks for them, so both conditions
    // count, and the toggle's text follows the result rather than the setting.
    const bool shown = main.studioPage == StudioPage::lesson && main.keyboardExpandedSetting;
    const Controls contents { &keyboard.partnerBox, &keyboard.followToggle, &keyboard.keysLegendLabel,
                              &keyboard.resetNotesButton, &main.piano };

    expect (areAll (shown, contents));
    expect (reads (keyboard.keyboardToggle, shown ? "Скрыть клавиши" : "Показать клавиши"));

    if (shown)
        return checkGroup (main.panelBounds[Panel::keyboard], contents);

    // Folded, the panel's host keeps exactly 32 pixels of height, and the toggle must have a
    // parent other than the panel's canvas.
    expect (host (Panel::keyboard).getHeight() == foldedHeight);
    expect (keyboard.keyboardToggle.getParentComponent() != &view.canvas (Panel::keyboard));
}

void LayoutSelfTest::checkBars()
{
    const auto& header = main.header;
    const auto& toolbar = main.toolbar;
    // A strip of main that is inset by windowMargin on both sides. The two used below cover y 0 to
    // 46 and y 84 to 114.
    const auto bar = [this] (int y, int height)
    { return juce::Rectangle (windowMargin, y, main.getWidth() - 2 * windowMargin, height); };

    checkGroup (main.headerBounds, { &header.lessonPageButton, &header.galleryPageButton,
                                     &main.cameraControls.galleryButton, &header.createButton, &header.joinButton,
                                     &header.inviteButton, &header.microphoneButton, &header.cameraButton });
    checkGroup (bar (0, 46),
                { &header.helpButton, &header.devicesButton, &header.meetingButton, &main.meeting.leaveButton });
    checkGroup (bar (84, 30),
                { &toolbar.profileBox, &toolbar.editButton, &toolbar.cancelButton, &toolbar.layoutMenuButton,
                  &toolbar.panelsMenuButton, &toolbar.mixerToggle, &toolbar.layoutLabel });
}

void LayoutSelfTest::checkMeetingPage()
{
    const auto& meeting = main.meeting;
    const auto& surface = main.column.studioSurface;
    const bool open = main.sidePanelPage == SidePanelPage::meeting;

    // The copy button answers for the whole page: its visibility must match the page, while its
    // parent must be the settings surface even when the page is closed.
    expect (meeting.copyButton.isVisible() == open && meeting.copyButton.getParentComponent() == &surface);

    if (! open)
        return;

    checkGroup (surface.getLocalBounds(),
                { &meeting.nameField, &meeting.roleBox, &meeting.avatarButton, &meeting.serverField,
                  &meeting.relayToggle, &meeting.createButton, &meeting.copyButton, &meeting.invitationField,
                  &meeting.joinButton, &meeting.renameButton });
    // From top to bottom the order is copy, create, name.
    expect (meeting.copyButton.getY() < meeting.createButton.getY()
            && meeting.createButton.getY() < meeting.nameField.getY());
}

void LayoutSelfTest::checkSoundPanels()
{
    auto& mixer = main.mixer;
    const auto& metronome = main.metronome;

    // stagePanels gives the panel in which each stage's strip is laid out. pluginButton yields a
    // pointer that may be null, which checkGroup passes over.
    for (std::size_t stage = 0; stage < numChannelStrips; ++stage)
        checkGroup (main.panelBounds[stagePanels[stage]],
                    { &mixer.gainSlider (stage), &mixer.stripToggle (stage), &mixer.processingButtons[stage],
                      mixer.pluginButton (stage), &mixer.stripTitleLabels[stage], &mixer.stripInfoLabels[stage],
                      &mixer.stripDetailLabels[stage] });

    // The click's gain, processing button and labels come from the mixer but must fit in the
    // metronome's panel, together with the metronome's own controls.
    checkGroup (main.panelBounds[Panel::metronome],
                { &metronome.metronomeButton, &metronome.tempoSlider, &metronome.meterBox, &metronome.pulseBox,
                  &metronome.applyMetronomeButton, &metronome.metronomeStatusLabel, &metronome.clickModeBox,
                  &mixer.clickGainSlider, &mixer.processingButtons[GainStage::click],
                  &mixer.stripInfoLabels[GainStage::click], &mixer.stripDetailLabels[GainStage::click] });
}

/** The visible members, which share a parent, lie inside the area and clear of each other. Null ones are skipped. */
void LayoutSelfTest::checkGroup (juce::Rectangle<int> area, Controls members)
{
    // Copied from the list so that null and hidden members can be dropped before any bounds are
    // compared.
    std::vector<const juce::Component*> visible (members);
    std::erase_if (visible, [] (auto* member) { return member == nullptr || ! member->isVisible(); });

    const auto complain = [this] (const juce::String& line)
    {
        juce::Logger::writeToLog (line);
        expect (false);
    };

    for (const auto* member : visible)
    {
        if (! area.contains (member->getBounds()))
            complain ("Studio group bounds: " + member->getTitle());

        // Each overlapping pair is met twice and so logged from both sides. Edges that merely
        // touch do not intersect: spans of 0 to 10 and 10 to 20 pass.
        for (const auto* other : visible)
            if (other != member && member->getBounds().intersects (other->getBounds()))
                complain ("Studio overlap: " + member->getTitle() + " / " + other->getTitle());
    }
}

} // namespace corvane
