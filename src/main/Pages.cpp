/*
 * Decides which page, side panel or window is shown, and where the keyboard focus goes. Button
 * handlers change a few shared fields, mainly studioPage, sidePanelPage and processingSource, and
 * then refresh the view or save the workspace. Settings pages and the processing panel share the
 * inspector, so opening one clears the state of the other. The processing panel and the plugin and
 * help windows are made on first use and then kept.
 */
#include "main/MainComponent.h"

#include "main/CommandIds.h"
#include "ui/HelpWindow.h"
#include "ui/plugins/PluginWindow.h"
#include "ui/processing/ProcessingPanel.h"

namespace corvane
{

void MainComponent::connectPageControls()
{
    header.lessonPageButton.onClick = [this] { setStudioView (StudioPage::lesson); };
    header.galleryPageButton.onClick = [this] { setStudioView (StudioPage::gallery); };
    header.meetingButton.onClick = [this] { toggleSidePanel (SidePanelPage::meeting); };
    header.devicesButton.onClick = [this] { toggleSidePanel (SidePanelPage::devices); };
    header.helpButton.onClick = [this] { showHelp(); };
    statusBar.diagnosticsButton.onClick = [this] { toggleSidePanel (SidePanelPage::diagnostics); };

    header.joinButton.onClick = [this] { showSidePanelAt (SidePanelPage::meeting, meeting.invitationField); };
    header.inviteButton.onClick = [this] { showSidePanelAt (SidePanelPage::meeting, meeting.copyButton); };
    header.createButton.onClick = [this]
    {
        // The header's button follows the state of the button on the meeting page, so that a
        // meeting can't be created from here while that one is disabled.
        if (! meeting.createButton.isEnabled())
            return;

        showSidePanel (SidePanelPage::meeting);
        createMeeting();
    };

    // These go through the command manager, as the menu entries do, so both take the same path.
    // The second argument makes the call asynchronous, after this click has been handled.
    header.microphoneButton.onClick = [this] { commandManager.invokeDirectly (CommandIds::toggleMicrophone, true); };
    header.cameraButton.onClick = [this] { commandManager.invokeDirectly (CommandIds::toggleCamera, true); };
    keyboard.keyboardToggle.onClick = [this] { toggleStudioKeyboard(); };
    toolbar.mixerToggle.onClick = [this] { toggleStudioMixer(); };

    connectColumnControls();

    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        // The compact form is for channel strips only, and the layout is looked up at the time of
        // the click, since it may have changed since this was connected.
        mixer.processingButtons[stage].onClick = [this, stage]
        { showProcessing (stage, false, stage < numChannelStrips && layoutMode().isCompactStudioActive); };

        // Stages without a plugin button are skipped. The handler uses pluginSource() without a
        // test, so a stage that has such a button must also have a source.
        if (auto* button = mixer.pluginButton (stage))
            button->onClick = [this, stage] { showPlugins (*pluginSource (stage)); };
    }
}

void MainComponent::connectColumnControls()
{
    // The button's position is cast to the page, so the buttons must be in the order of
    // SidePanelPage.
    for (std::size_t page = 0; page < column.pageButtons.size(); ++page)
        column.pageButtons[page].onClick = [this, page] { showSidePanel (SidePanelPage (page)); };

    column.closeButton.onClick = [this] { closeSidePanel(); };
    devices.advancedToggle.onClick = [this] { refreshView(); };

    // A text field keeps the Escape key from the close button.
    for (auto* field : { &meeting.invitationField, &meeting.nameField, &meeting.serverField })
        field->onEscapeKey = column.closeButton.onClick;

    column.detailsButton.onClick = [this]
    {
        processingDetailsOpen = ! processingDetailsOpen;
        refreshView();
    };

    column.openPluginsButton.onClick = [this]
    {
        // processingSource is a stage, while showPlugins() takes a plugin source. Nothing happens
        // when no stage is open or the stage has no plugins.
        if (const auto source = processingSource ? pluginSource (*processingSource) : std::nullopt)
            showPlugins (*source);
    };
}

void MainComponent::setStudioView (StudioPage page)
{
    studioPage = page;
    refreshView();
}

void MainComponent::showSidePanel (SidePanelPage page)
{
    processingOpenedByLayout = false;
    sidePanelPage = page;

    // For none, processingSource is kept, so a caller that also wants the processing panel gone
    // must clear it first, as hideProcessing() does.
    if (page != SidePanelPage::none)
    {
        processingSource.reset();
        sidePanelReturnFocus = nullptr;
        workspaceLayout.activate (wideVariantInUse, WorkspacePanel::inspector);
    }

    column.settingsViewport.setViewPosition (0, 0);
    refreshView();

    // The logs are refreshed only on arrival at this page. The button's handler is called directly
    // and so must be connected by then, as calling an empty std::function is an error.
    if (page == SidePanelPage::diagnostics)
    {
        refreshMeetingLogs();
        diagnostics.refreshButton.onClick();
    }
}

void MainComponent::showSidePanelAt (SidePanelPage page, juce::Component& control)
{
    showSidePanel (page);

    // showSidePanel() has put the view at the top, so only a control that ends below the visible
    // height needs scrolling. It is then centred: in a view 400 high, a control centred at 700
    // gives a position of 500.
    if (auto& viewport = column.settingsViewport; control.getBottom() > viewport.getViewHeight())
        viewport.setViewPosition (0, control.getBounds().getCentreY() - viewport.getViewHeight() / 2);

    // A control that is showing has a window peer, which the calls to getPeer() below depend on.
    if (! control.isShowing())
        return;

    control.grabKeyboardFocus();

    // After a menu the window is yet to hear that it is active again, and then focuses the control that it remembers.
    // This makes it remember the new one.
    if (control.hasKeyboardFocus (true))
    {
        control.getPeer()->handleFocusLoss();
        control.getPeer()->handleFocusGain();
    }
}

void MainComponent::toggleSidePanel (SidePanelPage page)
{
    // The page can be selected while the inspector has no room on screen. A toggle then brings it
    // into view instead of closing something the user can't see.
    const bool isOnScreen = sidePanelPage == page && ! workspaceView.hostBounds (WorkspacePanel::inspector).isEmpty();
    showSidePanel (isOnScreen ? SidePanelPage::none : page);
}

void MainComponent::showProcessing (std::size_t source, bool openedByLayout, bool compactStudio)
{
    processingOpenedByLayout = openedByLayout;
    sidePanelPage = SidePanelPage::none;
    processingDetailsOpen = ! compactStudio;
    // Only the compact studio remembers the focus, and it must be read before the panel is shown.
    // closeSidePanel() uses it later.
    sidePanelReturnFocus = compactStudio ? getCurrentlyFocusedComponent() : nullptr;

    // A panel opened by the layout does not bring the inspector forward. Only a user's request
    // does.
    if (! openedByLayout)
        workspaceLayout.activate (wideVariantInUse, WorkspacePanel::inspector);

    // Used both for the panel's own change of source and for the first selection below, so
    // processingSource and the view follow in either case.
    const auto followSource = [this] (int shown)
    {
        processingSource = std::size_t (shown);
        column.settingsViewport.setViewPosition (0, 0);
        refreshView();
    };

    if (processingPanel == nullptr)
    {
        processingPanel = std::make_unique<ProcessingPanel> (audioEngine, settings);
        processingPanel->onSourceChanged = followSource;
        workspaceView.attach (WorkspacePanel::inspector, processingPanel.get());
    }

    processingPanel->selectSource (int (source));
    // The source is read back from the panel, so processingSource holds what the panel reports and
    // not merely what was asked for.
    followSource (processingPanel->selectedSource());
}

void MainComponent::hideProcessing()
{
    // Cleared before showSidePanel(), which refreshes the view and doesn't clear it for none.
    processingSource.reset();
    showSidePanel (SidePanelPage::none);
}

/** The keyboard focus goes back to where the user came from, or to the nearest thing still on screen. */
void MainComponent::closeSidePanel()
{
    // Picked before hideProcessing(), which clears the source that tells which button opened the
    // panel.
    auto& opener = processingSource ? mixer.processingButtons[*processingSource] : header.meetingButton;
    const auto remembered = std::exchange (sidePanelReturnFocus, nullptr);
    hideProcessing();

    // The layout is asked again after the panel has closed, and the remembered control counts only
    // if it is still the compact one. The pointer is null if that control has been deleted. The
    // first candidate on screen wins.
    const std::array<juce::Component*, 3> candidates { layoutMode().isCompactStudioActive ? remembered.getComponent()
                                                                                          : nullptr,
                                                       &opener, &toolbar.mixerToggle };

    for (auto* candidate : candidates)
        if (candidate != nullptr && candidate->isShowing())
            return candidate->grabKeyboardFocus();
}

/** The gallery page has no keyboard, so from there this always shows it, on the lesson page. */
void MainComponent::toggleStudioKeyboard()
{
    shownVariant().keyboardExpanded = ! isKeyboardShown();
    studioPage = StudioPage::lesson;
    saveWorkspace();
}

void MainComponent::toggleStudioMixer()
{
    const auto mode = layoutMode();

    // Floating strips are opened as an overlay, which leaves the saved mixer setting untouched.
    if (mode.stripsFloat)
        return workspaceView.setOverlayOpen (! workspaceView.isOverlayOpen());

    // Hiding the strips in the compact studio also ends the processing view, before the workspace
    // is saved.
    if (mixerVisibleSetting && mode.isCompactStudioActive)
        processingSource.reset();

    shownVariant().mixerVisible = ! mixerVisibleSetting;
    saveWorkspace();
}

void MainComponent::showPlugins (int source)
{
    if (pluginWindow == nullptr)
        pluginWindow = std::make_unique<PluginWindow> (mainLookAndFeel, audioEngine, settings);

    // The source is selected before the window is presented, also when the window already exists
    // and showed another one.
    pluginWindow->selectSource (source);
    pluginWindow->present();
}

void MainComponent::showHelp()
{
    if (helpWindow == nullptr)
        helpWindow = std::make_unique<HelpWindow> (mainLookAndFeel, [this] { showUpdates(); });

    helpWindow->present();
}

} // namespace corvane
