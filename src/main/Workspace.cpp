/*
 * Builds the workspace of movable panels: it restores or creates the layout, gives each panel its
 * controls and connects the view and the toolbar. The layout has a narrow and a wide variant, and
 * the one in use is what the click handlers change. Such changes end in saveWorkspace, which picks
 * the variant for the window size, stores everything and refreshes the view. Before the controls
 * go away, disconnectWorkspaceView cuts the callbacks that would still reach them.
 */
#include "main/MainComponent.h"

#include "core/Text.h"
#include "main/SettingsKeys.h"
#include "ui/TunerView.h"

namespace corvane
{

// The order matters: saveWorkspace ends in a full refresh, and by then the layout, the attached
// controls, the tuners and the callbacks must be in place.
void MainComponent::initialiseWorkspace()
{
    restoreWorkspaceLayout();
    attachPanelControls();
    createTuners();
    connectWorkspaceView();
    connectWorkspaceControls();
    saveWorkspace();
}

void MainComponent::restoreWorkspaceLayout()
{
    const auto stored = settings.getValue (SettingsKey::layout);

    // There are three outcomes. A layout that parses is kept, an empty setting leads to the
    // standard view without a message, and a rejected text leads to the standard view, a backup
    // and a notice.
    if (stored.isNotEmpty() && workspaceLayout.parse (stored))
        return;

    for (const bool wide : { false, true })
    {
        auto& variant = workspaceLayout.variant (wide);
        // The last argument is true only when no layout was stored, so a rejected one is told
        // apart from a first start.
        variant = studioVariant (wide, false, stored.isEmpty());
        // The separately kept keyboard and mixer switches carry over into both new variants.
        variant.keyboardExpanded = keyboardExpandedSetting;
        variant.mixerVisible = mixerVisibleSetting;
    }

    if (stored.isEmpty())
        return;

    // It may be a newer version's, or hold a dozen profiles and one typo: it is not ours to throw away.
    settings.setValue (SettingsKey::rejectedLayout, stored);
    setStatusLine (
        utf8 ("Компоновка повреждена или несовместима. Восстановлен стандартный вид; настройки звука сохранены."));
}

void MainComponent::attachPanelControls()
{
    // Skips null entries, because pluginButton returns a pointer and a stage may have no such
    // button.
    const auto attach = [this] (WorkspacePanel panel, std::initializer_list<juce::Component*> controls)
    {
        for (auto* control : controls)
            if (control != nullptr)
                workspaceView.attach (panel, control);
    };

    attach (WorkspacePanel::metronome,
            { &metronome.metronomeButton, &metronome.tempoSlider, &metronome.meterBox, &metronome.pulseBox,
              &metronome.applyMetronomeButton, &metronome.metronomeStatusLabel, &metronome.clickModeBox });

    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        attach (stagePanels[stage],
                { &mixer.gainSlider (stage), mixer.pluginButton (stage), &mixer.processingButtons[stage],
                  &mixer.stripInfoLabels[stage], &mixer.stripDetailLabels[stage] });

        // The channel strips are the first gain stages. Any stage after them has a slider but no
        // toggle or title to attach.
        if (stage < numChannelStrips)
            attach (stagePanels[stage], { &mixer.stripToggle (stage), &mixer.stripTitleLabels[stage] });
    }

    attach (WorkspacePanel::people, { &galleryView });
    attach (WorkspacePanel::keyboard, { &keyboard.partnerBox, &keyboard.followToggle, &keyboard.keysLegendLabel, &piano,
                                        &keyboard.resetNotesButton });
    attach (WorkspacePanel::inspector,
            { &column.titleLabel, &column.pageButtons[0], &column.pageButtons[1], &column.pageButtons[2],
              &column.settingsViewport, &column.openPluginsButton, &column.detailsButton });

    workspaceView.setHeaderAccessory (WorkspacePanel::keyboard, &keyboard.keyboardToggle, 150);
    workspaceView.setHeaderAccessory (WorkspacePanel::inspector, &column.closeButton, 150);
}

void MainComponent::createTuners()
{
    for (const auto stage : { GainStage::voice, GainStage::instrument })
    {
        const bool isVoice = stage == GainStage::voice;
        auto& tunerSettings = isVoice ? audioEngine.controls.voiceTuner : audioEngine.controls.instrumentTuner;

        auto& view = tunerViews[stage];
        view = std::make_unique<TunerView> (audioEngine.tuner, tunerSettings, int (stage), settings, false);
        view->onClick = [this, stage] { showProcessing (stage); };
        // The view gets a plain pointer; tunerViews keeps the ownership.
        workspaceView.attach (stagePanels[stage], view.get());

        auto& button = toolbar.tunerButtons[stage];
        workspaceView.setHeaderAccessory (stagePanels[stage], &button, 70);
        // shownVariant() is asked at the time of the click, so the switch lands in the variant
        // then in use. The analyser itself follows at the next tick, in enableVisibleTuners.
        button.onClick = [this, isVoice, &button]
        {
            (isVoice ? shownVariant().voiceTuner : shownVariant().instrumentTuner) = button.getToggleState();
            saveWorkspace();
        };
    }
}

void MainComponent::connectWorkspaceView()
{
    workspaceView.placePanel = [this] (WorkspacePanel panel, juce::Rectangle<int> area) { placePanel (panel, area); };
    workspaceView.paintPanel = [this] (WorkspacePanel panel, juce::Graphics& g) { paintPanel (panel, g); };
    workspaceView.onLayoutChanged = [this] { saveWorkspace(); };
    workspaceView.onEditRequested = [this] { beginLayoutEditing(); };

    workspaceView.onOverlayChanged = [this]
    {
        // Closing the overlay also ends processing. The source is cleared before the refresh,
        // which would otherwise still count the column as open.
        if (! workspaceView.isOverlayOpen())
            processingSource.reset();

        refreshView();
    };

    workspaceView.onPanelClicked = [this] (WorkspacePanel panel)
    {
        // Panels that do not belong to a strip have no stage, and a click on them does nothing
        // here.
        if (const auto stage = stripStage (panel))
            showProcessing (*stage, false, layoutMode().isCompactStudioActive);
    };

    workspaceView.onPanelShown = [this] (WorkspacePanel panel)
    {
        // An inspector with neither a page nor a processing source would come up empty, so it
        // starts with the meeting page.
        if (panel == WorkspacePanel::inspector && ! isColumnOpen())
            showSidePanel (SidePanelPage::meeting);
    };
}

/** The view would otherwise lay out controls that are already gone. */
void MainComponent::disconnectWorkspaceView()
{
    workspaceView.placePanel = nullptr;
    workspaceView.paintPanel = nullptr;
    workspaceView.onLayoutChanged = nullptr;
}

void MainComponent::connectWorkspaceControls()
{
    toolbar.profileBox.onChange = [this] { chooseProfile (toolbar.profileBox.getSelectedId()); };
    toolbar.editButton.onClick = [this] { toggleLayoutEditing (false); };
    // The flag is the only difference from the edit button: true drops the edits, false finishes
    // them.
    toolbar.cancelButton.onClick = [this] { toggleLayoutEditing (true); };
    toolbar.layoutMenuButton.onClick = [this] { workspaceMenu(); };
    toolbar.panelsMenuButton.onClick = [this] { workspaceView.panelsMenu (toolbar.panelsMenuButton); };
    toolbar.tempoButton.onClick = [this] { workspaceView.togglePanel (WorkspacePanel::metronome); };
    // Works as a switch: it closes processing for whichever source is open, and otherwise opens it
    // for the voice.
    toolbar.processingButton.onClick = [this]
    { processingSource ? hideProcessing() : showProcessing (GainStage::voice); };

    toolbar.keysButton.onClick = [this]
    {
        // A panel that was switched off counts as folded, so that one click brings the keys back.
        if (! shownVariant().visible[WorkspacePanel::keyboard])
        {
            workspaceLayout.activate (wideVariantInUse, WorkspacePanel::keyboard);
            keyboardExpandedSetting = false;
        }

        toggleStudioKeyboard();
    };
}

// Common end of layout changes and of the start. The variant is adopted first, so that what is
// stored and shown next belongs to the current window size. The edit button's text is set here
// too, since editing may just have begun or ended.
void MainComponent::saveWorkspace()
{
    adoptVariant (LayoutMode::wantsWideVariant (workspaceLayout, getWidth(), getHeight()));
    storeWorkspaceSettings();
    fillProfileBox();
    toolbar.editButton.setButtonText (utf8 (workspaceView.isEditing() ? "Готово · сохранить" : "Настроить"));
    refreshView();
}

void MainComponent::storeWorkspaceSettings()
{
    // Both variants and the profiles travel in this one text, which restoreWorkspaceLayout parses
    // at the next start.
    settings.setValue (SettingsKey::layout, workspaceLayout.toJson());
    settings.setValue (SettingsKey::keyboardVisible, keyboardExpandedSetting);
    settings.setValue (SettingsKey::mixerVisible, mixerVisibleSetting);
}

} // namespace corvane
