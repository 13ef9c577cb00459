/*
 * Works out which controls are visible from the studio page, the side panel page, the processing
 * source, the saved switches and the layout mode. The short query methods turn that state into yes
 * or no answers, and the refresh methods apply them to the components. Code that has changed the
 * state calls refreshView, which applies visibility, updates the controls, lays out and repaints.
 */
#include "main/MainComponent.h"

#include "core/Text.h"
#include "ui/Palette.h"
#include "ui/processing/ProcessingPanel.h"

namespace corvane
{
namespace
{
// Toggle states set here mirror what is already so; a notification would run the button's action
// again.
constexpr auto quietly = juce::dontSendNotification;

void show (bool visible, std::initializer_list<juce::Component*> controls)
{
    for (auto* control : controls)
        control->setVisible (visible);
}

void markPageButton (juce::Button& button, bool selected)
{
    button.setColour (juce::TextButton::buttonColourId, selected ? Palette::selected : Palette::border);
}
} // namespace

// The setting keeps its value while the gallery page is open, so the keys come back with the
// lesson page.
bool MainComponent::isKeyboardShown() const
{
    return studioPage == StudioPage::lesson && keyboardExpandedSetting;
}

// Where strips float, the mixer is the workspace overlay and its open state decides. The saved
// switch counts only in the other layouts.
bool MainComponent::isMixerShown() const
{
    return layoutMode().stripsFloat ? workspaceView.isOverlayOpen() : mixerVisibleSetting;
}

bool MainComponent::isColumnOpen() const
{
    return sidePanelPage != SidePanelPage::none || processingSource;
}

// In the compact studio, processing can be folded away behind the details button.
bool MainComponent::isProcessingInline() const
{
    return processingSource && layoutMode().isCompactStudioActive;
}

// Visibility is settled before the layout, so that resized() works with the controls that are now
// shown.
void MainComponent::refreshView()
{
    refreshStudioControls();
    updateControls();
    resized();
    repaint();
}

void MainComponent::refreshStudioControls()
{
    markPageButton (header.lessonPageButton, studioPage == StudioPage::lesson);
    markPageButton (header.galleryPageButton, studioPage == StudioPage::gallery);

    const bool keyboardShown = isKeyboardShown();
    keyboard.keyboardToggle.setButtonText (utf8 (keyboardShown ? "Скрыть клавиши" : "Показать клавиши"));
    // The button looks pressed only if the keys are unfolded and their panel is switched on in the
    // current variant.
    toolbar.keysButton.setToggleState (keyboardShown && shownVariant().visible[WorkspacePanel::keyboard], quietly);
    toolbar.processingButton.setToggleState (processingSource.has_value(), quietly);
    show (keyboardShown, { &keyboard.partnerBox, &keyboard.followToggle, &keyboard.keysLegendLabel,
                           &keyboard.resetNotesButton, &piano });

    refreshColumnPages();
    refreshColumnFrame();
    refreshMixer();
}

/** Returns whether any control came or went. A control that stays is left alone, so it keeps the focus. */
bool MainComponent::refreshColumnPages()
{
    const auto rows = shownRows();
    bool changed = false;

    // Goes through all pages, not just the open one, so that the rows of a page just left are
    // hidden.
    for (const auto page : allSidePanelPages)
    {
        for (const auto& row : pageRows (page))
        {
            // The test asks whether the control is in any shown row, not whether this page is
            // open. A control listed on two pages thus gets the same answer both times.
            const bool visible = std::ranges::count (rows, row.control, &ColumnRow::control) > 0;
            // Must come before setVisible, which would make the two sides equal.
            changed |= visible != row.control->isVisible();
            row.control->setVisible (visible);
        }
    }

    cameraPageShown = sidePanelPage == SidePanelPage::camera;

    if (cameraPreview != nullptr)
        cameraPreview->setVisible (cameraPageShown);

    return changed;
}

void MainComponent::refreshColumnFrame()
{
    const bool isInline = isProcessingInline();
    // Only the inline form can be folded. Inline with closed details gives false, while in the
    // full column an open source is enough.
    const bool detailsShown = processingSource && (processingDetailsOpen || ! isInline);

    show (isColumnOpen(), { &column.closeButton, &column.titleLabel });
    column.settingsViewport.setVisible (! shownRows().empty());

    for (std::size_t page = 0; page < column.pageButtons.size(); ++page)
    {
        column.pageButtons[page].setVisible (sidePanelPage != SidePanelPage::none
                                             && sidePanelPage != SidePanelPage::diagnostics);
        // The index is cast to a page, so the buttons must stand in the order of the enum.
        markPageButton (column.pageButtons[page], sidePanelPage == SidePanelPage (page));
    }

    column.detailsButton.setVisible (isInline);
    column.detailsButton.setButtonText (utf8 (processingDetailsOpen ? "Обработка ▾" : "Обработка ▸"));
    // detailsShown is true only when there is a processing source, so the dereference on the right
    // is never reached with an empty one.
    column.openPluginsButton.setVisible (detailsShown && pluginSource (*processingSource));

    if (processingPanel != nullptr)
        processingPanel->setVisible (detailsShown);
}

void MainComponent::refreshMixer()
{
    const bool isStudio = layoutMode().isStudio, shown = isMixerShown();
    // In the studio the label is fixed and the pressed state tells whether the mixer is open;
    // elsewhere the label itself changes.
    toolbar.mixerToggle.setButtonText (utf8 (isStudio ? "Микшер" : shown ? "Скрыть микшер" : "Показать микшер"));
    toolbar.mixerToggle.setToggleState (isStudio && shown, quietly);

    // The workspace does not lay out a strip that it hides.
    for (std::size_t stage = 0; stage < numChannelStrips; ++stage)
        placeChannelStrip (stage, panelBounds[stagePanels[stage]].getWidth());
}

// Compact mode gives up the page, gallery, panel and edit buttons. Create and join give way to
// invite and leave once a meeting is active.
void MainComponent::refreshHeaderButtons()
{
    const auto mode = layoutMode();
    const bool compact = mode.isCompactStudioActive, inMeeting = meetingSnapshot.active;

    show (! compact, { &header.lessonPageButton, &header.galleryPageButton, &header.meetingButton, &header.helpButton,
                       &cameraControls.galleryButton, &toolbar.panelsMenuButton, &toolbar.editButton });
    show (! inMeeting, { &header.createButton, &header.joinButton });
    show (inMeeting, { &header.inviteButton, &meeting.leaveButton });

    header.devicesButton.setVisible (! compact || mode.isWindowsStudioActive);
    header.microphoneButton.setVisible (mode.isStudio && inMeeting);
    // The compact studio keeps the camera button outside a meeting too, unlike the microphone
    // button above.
    header.cameraButton.setVisible (mode.isStudio && (inMeeting || compact));

    toolbar.cancelButton.setVisible (workspaceView.isEditing());
    toolbar.layoutLabel.setVisible (! mode.isStudio);
    toolbar.keysButton.setVisible (mode.isStudio);
    toolbar.processingButton.setVisible (mode.isStudio && ! compact);
    // The tempo button opens the metronome panel, and in compact mode it is offered only while the
    // metronome plays.
    toolbar.tempoButton.setVisible (compact && isMetronomePlaying());
}

} // namespace corvane
