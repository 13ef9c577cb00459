/*
 * Manages the user's named layouts: choosing, adding from a preset, saving under a name, resetting
 * and deleting, with the dialog and menu for it. Each action changes the workspace layout and then
 * calls saveWorkspace(). Editing works on the live layout, with a JSON copy taken at the start as
 * the way back. The dialog and the menu answer later through callbacks, which first check that the
 * window still exists.
 */
#include "main/MainComponent.h"

#include "core/Text.h"
#include "main/CommandIds.h"

namespace corvane
{

bool MainComponent::canAddProfile() const
{
    return workspaceLayout.profiles.size() < WorkspaceLayout::maxProfiles;
}

void MainComponent::fillProfileBox()
{
    auto& box = toolbar.profileBox;
    box.clear (juce::dontSendNotification);

    // Item ids are positions plus one, since a combo box uses 0 for "nothing selected": three
    // profiles get the ids 1, 2 and 3.
    for (const auto& profile : workspaceLayout.profiles)
        box.addItem (profile.name, box.getNumItems() + 1);

    box.addSeparator();
    box.addSectionHeading (utf8 ("Пресеты · создать копию"));

    // Presets share the box with the profiles but have ids from firstPresetId up, which is how
    // chooseProfile() tells them apart. They go in through the root menu because that call can add
    // them disabled, as needed once the number of profiles has reached its limit.
    for (int preset = 0; preset < numWorkspacePresets; ++preset)
        box.getRootMenu()->addItem (WorkspaceControls::firstPresetId + preset, presetName (preset), canAddProfile());

    box.setSelectedId (workspaceLayout.selected + 1, juce::dontSendNotification);
}

void MainComponent::chooseProfile (int itemId)
{
    // The preset test comes first, as a preset's id would fail the range check for profiles below.
    // An id of firstPresetId + 2 means preset 2.
    if (itemId >= WorkspaceControls::firstPresetId)
        return addWorkspacePreset (itemId - WorkspaceControls::firstPresetId);

    // Also rejects id 0, which becomes -1 here.
    if (! juce::isPositiveAndBelow (itemId - 1, workspaceLayout.profiles.size()))
        return;

    workspaceView.setOverlayOpen (false);
    workspaceLayout.selected = itemId - 1;
    saveWorkspace();
}

void MainComponent::addWorkspacePreset (int preset)
{
    workspaceView.setOverlayOpen (false);

    if (! workspaceLayout.addPreset (preset))
    {
        saveWorkspace();
        return setStatusLine (
            utf8 ("Пресет не создан. Лимит — 12 компоновок; удалите ненужную через «Компоновка...»."));
    }

    // A new layout starts from a known state: the lesson page, no side panel and no processing
    // panel carried over from the layout before.
    studioPage = StudioPage::lesson;
    sidePanelPage = SidePanelPage::none;
    processingSource.reset();
    layoutShowsProcessing = processingOpenedByLayout = false;
    saveWorkspace();

    // These layouts have little room for a message.
    setStatusLine (
        utf8 (workspaceLayout.variant (false).windowsStudio
                  ? "Компоновка создана"
                  : "Пресет открыт в новой компоновке. Прежние варианты сохранены; звук и MIDI не изменены."));
}

void MainComponent::beginLayoutEditing()
{
    // Without this test the toggle would end an edit that is already under way.
    if (! workspaceView.isEditing())
        toggleLayoutEditing (false);
}

void MainComponent::toggleLayoutEditing (bool discard)
{
    const bool wasEditing = workspaceView.isEditing();

    // The backup holds the whole layout, so discarding also brings back profiles deleted during
    // the edit. It has to be parsed before the next statement clears it.
    if (wasEditing && discard)
        workspaceLayout.parse (layoutBackup);

    // Taken on entering edit mode and emptied on leaving it.
    layoutBackup = wasEditing ? juce::String() : workspaceLayout.toJson();
    workspaceView.setEditing (! wasEditing);
    saveWorkspace();
}

// Resetting and deleting happen in edit mode, where the user can still take them back.

void MainComponent::resetShownVariant()
{
    // Has to come before the reset, because entering edit mode is what takes the backup;
    // afterwards the copy would already contain the reset variant.
    beginLayoutEditing();
    workspaceLayout.resetVariant (wideVariantInUse);
    saveWorkspace();
}

void MainComponent::deleteProfile()
{
    // At least one profile must remain, since the selected index always has to point at one.
    if (workspaceLayout.profiles.size() < 2)
        return;

    beginLayoutEditing();
    workspaceLayout.profiles.erase (workspaceLayout.profiles.begin() + workspaceLayout.selected);
    // After the erase the old index could lie past the end: with three profiles and the last one
    // selected it would be 2, while only 0 and 1 are left.
    workspaceLayout.selected = 0;
    saveWorkspace();
}

void MainComponent::askForLayoutName()
{
    constexpr auto field = "name";
    constexpr int cancelled = 0, confirmed = 1;

    auto* dialog =
        new juce::AlertWindow (utf8 ("Сохранить компоновку"), utf8 ("Введите уникальное имя (до 32 символов)."),
                               juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor (field, {}, utf8 ("Имя"));
    // The field itself stops at the maximum length, so a longer name cannot be typed or pasted.
    dialog->getTextEditor (field)->setInputRestrictions (WorkspaceLayout::maxNameLength);
    dialog->getTextEditor (field)->setExplicitFocusOrder (1); // or a button gets the focus when the dialog appears
    dialog->addButton (utf8 ("Сохранить"), confirmed, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (utf8 ("Отмена"), cancelled, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog does not block, so the main window may be gone by the time it is answered.
    // SafePointer then turns null and nothing is touched.
    const auto onDismissed = [self = SafePointer<MainComponent> (this), dialog] (int result)
    {
        if (self == nullptr || result != confirmed)
            return;

        // A refused name leaves the layouts as they are. The dialog is closed by then, so the
        // reason goes to the status line.
        if (! self->workspaceLayout.saveAs (dialog->getTextEditorContents (field)))
            return self->setStatusLine (
                utf8 ("Компоновка не сохранена: имя пустое, повторяется или достигнут лимит 12."));

        self->saveWorkspace();
        self->setStatusLine (utf8 ("Компоновка создана"));
    };

    // The dialog deletes itself, after the callback.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (onDismissed), true);
}

/** A short list of the application's commands, some under shorter names. */
void MainComponent::workspaceMenu()
{
    juce::PopupMenu menu;
    addCommandItem (menu, CommandIds::saveLayoutAs, "Сохранить как...");
    addCommandItem (menu, CommandIds::resetLayout, "Стандартный вид текущего размера");
    addCommandItem (menu, CommandIds::deleteLayout);

    // The compact header has no buttons for these.
    if (layoutMode().isCompactStudioActive)
    {
        menu.addSeparator();
        addCommandItem (menu, CommandIds::toggleMetronomePanel);
        addCommandItem (menu, CommandIds::toggleVoiceTuner);
        addCommandItem (menu, CommandIds::audioDevices);
        menu.addSeparator();
        addCommandItem (menu, CommandIds::lessonPage);
        addCommandItem (menu, CommandIds::galleryPage);
        addCommandItem (menu, CommandIds::galleryWindow);
        addCommandItem (menu, CommandIds::editLayout, "Настроить компоновку");
        addCommandItem (menu, CommandIds::help, "Справка");
    }

    // The menu returns at once and reports later, with 0 if it was closed without a choice.
    // Choices go through menuItemSelected(), so they take the same path as those of the menu bar.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (toolbar.layoutMenuButton),
                        [self = SafePointer<MainComponent> (this)] (int commandId)
                        {
                            if (self != nullptr && commandId != 0)
                                self->menuItemSelected (commandId, 0);
                        });
}

} // namespace corvane
