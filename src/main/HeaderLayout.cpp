/*
 * Places the header's controls in one of three arrangements, which layoutHeader picks from the
 * current LayoutMode. Each arrangement cuts its rows with rowAt, records its area in headerBounds
 * and hands the controls to a ControlRow from either edge, so the order of the calls is the order
 * on screen. The rows must end above the tops that layoutWorkspace uses: 122 for the classic
 * header, 89 for the studio and 54 for the compact one.
 */
#include "main/MainComponent.h"

#include "core/Text.h"
#include "main/ControlRow.h"

namespace corvane
{
namespace
{
constexpr int gap = 6, wideGap = 8;

juce::Rectangle<int> rowAt (const juce::Component& window, int y, int height)
{
    return juce::Rectangle (0, y, window.getWidth(), height).reduced (windowMargin, 0);
}
} // namespace

void MainComponent::layoutHeader()
{
    const auto mode = layoutMode();
    refreshHeaderButtons();
    toolbar.layoutMenuButton.setButtonText (utf8 (mode.isWindowsStudioActive ? "Окно"
                                                  : mode.isStudio            ? "···"
                                                                             : "Компоновка..."));

    // The compact case comes first because isStudio can be true along with it. Editing turns the
    // compact case off, so a compact studio then gets the two-row header.
    if (mode.isCompactStudioActive)
        layoutCompactHeader();
    else if (mode.isStudio)
        layoutStudioHeader();
    else
        layoutClassicHeader();
}

void MainComponent::layoutClassicHeader()
{
    ControlRow top (rowAt (*this, 8, 30), wideGap);
    top.addRight (header.helpButton, 78);
    top.addRight (header.devicesButton, 104);
    top.addRight (header.meetingButton, 96);
    top.addRight (meeting.leaveButton, 162);

    headerBounds = rowAt (*this, 48, 30);
    ControlRow pages (headerBounds, wideGap);
    pages.addLeft (header.lessonPageButton, 120);
    pages.addLeft (header.galleryPageButton, 120);
    pages.addRight (cameraControls.galleryButton, 198);
    pages.addLeft (header.createButton, 150);
    pages.addLeft (header.joinButton, 150);
    // Invite starts where create does and, at 180 against 150, reaches into the place of join. The
    // positions work only while invite isn't shown together with those two.
    header.inviteButton.setBounds (header.createButton.getBounds().withWidth (180));

    ControlRow tools (rowAt (*this, 84, 30), gap);
    tools.addLeft (toolbar.profileBox, 180);
    tools.addLeft (toolbar.editButton, 132);

    // The button claims its 80 pixels only when it is visible; otherwise the controls after it
    // would stand behind a hole.
    if (toolbar.cancelButton.isVisible())
        tools.addLeft (toolbar.cancelButton, 80);

    tools.addLeft (toolbar.layoutMenuButton, 130);
    tools.addLeft (toolbar.panelsMenuButton, 104);
    tools.addRight (toolbar.mixerToggle, 160);
    // Must come last, as the label takes whatever width is left between the buttons and the mixer
    // toggle.
    toolbar.layoutLabel.setBounds (tools.rest());
}

void MainComponent::layoutStudioHeader()
{
    const auto first = rowAt (*this, 5, 34), second = rowAt (*this, 44, 33);
    headerBounds = first.getUnion (second);

    // The row starts at x = 12, so this keeps the first 98 pixels clear of controls.
    ControlRow top (first.withLeft (110), gap);
    top.addLeft (toolbar.profileBox, 158);
    top.addLeft (toolbar.layoutMenuButton, 32);
    top.addLeft (toolbar.mixerToggle, 82);
    top.addLeft (toolbar.keysButton, 66);
    top.addLeft (toolbar.processingButton, 98);

    // A second row over the same free space: create and join use the same right end as the meeting
    // buttons, without taking width from top.
    ControlRow outsideMeeting (top.rest(), gap);
    outsideMeeting.addRight (header.joinButton, 143);
    outsideMeeting.addRight (header.createButton, 150);
    addMeetingButtons (top);

    ControlRow bottom (second, gap);
    bottom.addRight (header.helpButton, 74);
    bottom.addRight (header.devicesButton, 96);
    bottom.addRight (header.meetingButton, 91);
    bottom.addLeft (header.lessonPageButton, 88);
    bottom.addLeft (header.galleryPageButton, 86);
    // While editing, the edit button grows by 39 pixels; in a window under 1000 the gallery button
    // gives 24 of them back.
    bottom.addLeft (cameraControls.galleryButton, workspaceView.isEditing() && getWidth() < 1000 ? 132 : 156);
    bottom.addLeft (toolbar.panelsMenuButton, 101);
    bottom.addLeft (toolbar.editButton, workspaceView.isEditing() ? 143 : 104);
    bottom.addLeft (toolbar.cancelButton, 76);
}

// Only the controls named here get new bounds. In the Windows studio, layoutStatusBar finds a
// place for the devices button.
void MainComponent::layoutCompactHeader()
{
    const bool windowsStudio = layoutMode().isWindowsStudioActive;
    const bool narrow = windowsStudio && getWidth() < 1100;

    headerBounds = rowAt (*this, 7, 34);
    ControlRow row (headerBounds.withLeft (112), gap);
    row.addLeft (toolbar.profileBox, narrow ? 136 : 158);
    row.addLeft (toolbar.layoutMenuButton, windowsStudio ? 56 : 30);
    row.addLeft (toolbar.mixerToggle, narrow ? 68 : 78);
    row.addLeft (toolbar.keysButton, narrow ? 62 : 68);

    if (meetingSnapshot.active)
    {
        addMeetingButtons (row);
    }
    else
    {
        row.addRight (header.cameraButton, 94);
        row.addRight (header.joinButton, 128);
        row.addRight (header.createButton, 135);
    }

    // Centred in what both sides leave over, so it must come last. With 200 pixels free it is 82
    // wide; with 60 free it shrinks to 60.
    toolbar.tempoButton.setBounds (row.rest().withSizeKeepingCentre (std::min (row.rest().getWidth(), 82), 30));
}

void MainComponent::addMeetingButtons (ControlRow& row)
{
    row.addRight (meeting.leaveButton, 74);
    row.addRight (header.cameraButton, 94);
    row.addRight (header.microphoneButton, 103);
    row.addRight (header.inviteButton, 90);
}

} // namespace corvane
