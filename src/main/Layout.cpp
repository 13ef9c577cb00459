/*
 * Lays out the main window from its size and the selected profile. resized first settles which
 * variant is shown, then whether the strips float, then whether the processing settings open or
 * close, because each step changes what the next one reads through layoutMode. Only then are the
 * header, the status bar and the workspace placed, the last in the height that the other two
 * leave. LayoutMode is built anew on each request, so it can't fall behind these changes.
 */
#include "main/MainComponent.h"

#include "core/Text.h"
#include "main/ControlRow.h"
#include "ui/TunerView.h"

namespace corvane
{
namespace
{
constexpr int minLayoutExtent = 100;
constexpr int statusGap = 8;
} // namespace

LayoutMode MainComponent::layoutMode() const
{
    return { workspaceLayout, wideVariantInUse, workspaceView.isEditing(), getWidth(), getHeight() };
}

void MainComponent::resized()
{
    // A window that hasn't got a real size yet would otherwise select a variant and open or close
    // panels on the strength of it.
    if (getWidth() < minLayoutExtent || getHeight() < minLayoutExtent)
        return;

    if (const bool wide = LayoutMode::wantsWideVariant (workspaceLayout, getWidth(), getHeight());
        wide != wideVariantInUse)
    {
        adoptVariant (wide);
        refreshStudioControls();
    }

    if (const bool stripsFloat = layoutMode().stripsFloat; stripsFloat != workspaceView.isOverlayMode())
    {
        workspaceView.setOverlayMode (stripsFloat);
        refreshStudioControls();
    }

    // That change has already laid out the window, so going on would only repeat the work.
    if (followRoomForProcessing())
        return;

    layoutHeader();
    layoutWorkspace (layoutStatusBar());
}

void MainComponent::adoptVariant (bool wide)
{
    // Set before shownVariant() is read, so that the settings below come from the variant being
    // adopted.
    wideVariantInUse = wide;

    const auto& variant = shownVariant();
    keyboardExpandedSetting = variant.keyboardExpanded;
    mixerVisibleSetting = variant.mixerVisible;
    // The toggles are set silently: the stored setting is being shown here, not changed by a
    // click.
    toolbar.tunerButtons[GainStage::voice].setToggleState (variant.voiceTuner, juce::dontSendNotification);
    toolbar.tunerButtons[GainStage::instrument].setToggleState (variant.instrumentTuner, juce::dontSendNotification);
    toolbar.layoutLabel.setText (utf8 (wide ? "Широкий вид" : "Ноутбук"), juce::dontSendNotification);
}

/** Returns whether it opened or closed the processing settings, which has laid the window out already. */
bool MainComponent::followRoomForProcessing()
{
    const bool hasRoom = layoutMode().hasRoomForProcessing;

    // Acts only when the answer changes, so settings that the user closes stay closed while the
    // window grows further. The new value is stored before anything opens, and a nested layout
    // therefore finds no change and returns false.
    if (std::exchange (layoutShowsProcessing, hasRoom) == hasRoom)
        return false;

    if (hasRoom && ! isColumnOpen())
        showProcessing (GainStage::voice, true);
    else if (! hasRoom && processingOpenedByLayout)
        hideProcessing();
    else
        return false;

    return true;
}

/** Returns the bar's height. */
int MainComponent::layoutStatusBar()
{
    const auto mode = layoutMode();
    // The studio's 47 pixels are a 17-pixel message line and a 30-pixel row. The classic 54 hold
    // 20 and 30, with 4 to spare.
    const int height = mode.isCompactStudioActive ? 31 : mode.isStudio ? 47 : 54;
    const auto bar = getLocalBounds().removeFromBottom (height).reduced (windowMargin, 0);

    if (mode.isCompactStudioActive)
        layoutStatusRow (bar.reduced (0, 2));
    else
        layoutStatusLines (bar, mode.isStudio ? 17 : 20);

    // Here the devices button stands in for the statistics; while audio runs, the tick writes the format on it.
    const bool showsFormat = mode.isWindowsStudioActive;
    statusBar.statisticsLabel.setVisible (! showsFormat);
    header.devicesButton.setTooltip (utf8 (showsFormat ? "Частота, буфер и аудиоустройства" : ""));

    // Needs the label's new bounds, so the rows above must be laid out first. The label is hidden
    // but still gets its place.
    if (showsFormat)
        header.devicesButton.setBounds (statusBar.statisticsLabel.getBounds());

    // While audio runs in this mode, the text belongs to showAudioTexts and must not be
    // overwritten on every resize. In the other modes the plain name always comes back.
    if (! showsFormat || ! audioEngine.started())
        header.devicesButton.setButtonText (utf8 (showsFormat ? "Аудиоустройства" : "Устройства"));

    return height;
}

void MainComponent::layoutStatusRow (juce::Rectangle<int> bounds)
{
    ControlRow row (bounds, statusGap);
    row.addLeft (statusBar.audioButton, 145);
    row.addLeft (statusBar.playbackButton, 132);
    row.addLeft (statusBar.statisticsLabel, 155);
    row.addRight (statusBar.diagnosticsButton, 102);
    row.addRight (statusBar.connectionLabel, 164);

    // Kept from before the clip button takes its share, so that the message can use the full width
    // when that button is hidden.
    const auto withoutClip = row.rest();
    row.addLeft (statusBar.clipButton, 126);
    statusBar.statusLabel.setBounds (statusBar.clipButton.isVisible() ? row.rest() : withoutClip);
}

void MainComponent::layoutStatusLines (juce::Rectangle<int> bounds, int messageHeight)
{
    ControlRow messageLine (bounds.removeFromTop (messageHeight), 0);
    messageLine.addRight (statusBar.clipButton, 132);
    statusBar.statusLabel.setBounds (messageLine.rest());

    ControlRow row (bounds.removeFromTop (30), statusGap);
    row.addLeft (statusBar.audioButton, 174);
    row.addLeft (statusBar.playbackButton, 164);
    row.addRight (statusBar.diagnosticsButton, 120);
    // The connection gets half of what is left, up to 300: 150 out of 300 free pixels, but 300 out
    // of 800. The statistics take the remainder.
    row.addRight (statusBar.connectionLabel, std::min (row.rest().getWidth() / 2, 300));
    statusBar.statisticsLabel.setBounds (row.rest());
}

void MainComponent::layoutWorkspace (int statusBarHeight)
{
    const auto mode = layoutMode();
    const bool onLessonPage = studioPage == StudioPage::lesson;

    workspaceView.setWide (wideVariantInUse);
    workspaceView.setInspectorAllowed (isColumnOpen());
    workspaceView.setKeyboardExpanded (isKeyboardShown());
    galleryView.setStudio (mode.isStudio && onLessonPage);
    galleryView.setCompactStudio (mode.isCompactStudioActive && onLessonPage);

    const auto tunerPanel = mode.isStudioPeopleVisible ? WorkspacePanel::people : WorkspacePanel::microphone;

    // Attaches the tuner only when it isn't in the right panel already, as this runs on every
    // layout. There may be no tuner at all.
    if (auto* tuner = tunerViews[GainStage::voice].get();
        tuner != nullptr && tuner->getParentComponent() != &workspaceView.canvas (tunerPanel))
        workspaceView.attach (tunerPanel, tuner);

    const int top = mode.isCompactStudioActive ? 54 : mode.isStudio ? 89 : 122;
    // A classic window 800 high leaves 800 - 54 - 122 = 624. At a height of 150 the result would
    // be -26, so it is held at 1.
    const juce::Rectangle bounds (windowMargin, top, getWidth() - 2 * windowMargin,
                                  std::max (1, getHeight() - statusBarHeight - top));

    // JUCE calls resized() only when the size changes. With the same size, the settings made above
    // would have no effect on the layout without this call.
    if (bounds.getWidth() == workspaceView.getWidth() && bounds.getHeight() == workspaceView.getHeight())
        workspaceView.refresh();

    workspaceView.setBounds (bounds);

    // A floating metronome is the first thing that Escape puts away.
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    // The test for an existing shortcut keeps repeated layouts from adding Escape again and again.
    // clearShortcuts drops every shortcut of the button, not just this one.
    if (workspaceView.isMetronomeFloating())
        column.closeButton.clearShortcuts();
    else if (! column.closeButton.isRegisteredForShortcut (escape))
        column.closeButton.addShortcut (escape);
}

} // namespace corvane
