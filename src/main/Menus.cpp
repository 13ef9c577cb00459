#include "main/MainComponent.h"

#include "core/Text.h"
#include "main/CommandIds.h"

namespace corvane
{
namespace
{
namespace Ids = CommandIds;
namespace Edit = juce::StandardApplicationCommandIDs;

// Entries that are not commands.
constexpr juce::CommandID separator = 0, panelsSubmenu = -1, presetsSubmenu = -2;

struct Menu
{
    const char* name;
    std::vector<juce::CommandID> entries;
};

const std::array<Menu, 6> menus { {
    { "Правка", { Edit::undo, Edit::redo, separator, Edit::cut, Edit::copy, Edit::paste, Edit::selectAll } },
    { "Встреча",
      { Ids::createMeeting, Ids::joinMeeting, Ids::copyInvitation, separator, Ids::rename, Ids::chooseAvatar,
        Ids::meetingSettings, separator, Ids::leaveMeeting } },
    { "Вид",
      { Ids::lessonPage, Ids::galleryPage, Ids::toggleKeyboard, Ids::toggleMixer, Ids::toggleVoiceTuner, panelsSubmenu,
        presetsSubmenu, separator, Ids::editLayout, Ids::cancelLayoutEdit, Ids::saveLayoutAs, Ids::resetLayout,
        Ids::deleteLayout } },
    { "Звук",
      { Ids::toggleAudio, Ids::toggleMicrophone, Ids::toggleCamera, Ids::audioDevices, Ids::midiDevices,
        Ids::cameraSettings, separator, Ids::microphonePlugins, Ids::instrumentPlugins, Ids::keysPlugins, separator,
        Ids::microphoneProcessing, Ids::instrumentProcessing, Ids::keysProcessing, Ids::headphonesProcessing,
        Ids::metronomeProcessing } },
    { "Окно",
      { Ids::toggleMetronomePanel, Ids::galleryWindow, separator, Ids::closeWindow, Ids::minimiseWindow,
        Ids::fullScreen } },
    { "Справка",
      { Ids::help, Ids::checkUpdates, separator, Ids::diagnostics, Ids::exportDiagnostics, Ids::markProblem, separator,
        Ids::about } },
} };
} // namespace

juce::StringArray MainComponent::getMenuBarNames()
{
    juce::StringArray names;

    for (const auto& menu : menus)
        names.add (utf8 (menu.name));

    return names;
}

juce::PopupMenu MainComponent::getMenuForIndex (int index, const juce::String&)
{
    if (! juce::isPositiveAndBelow (index, menus.size()))
        return {};

    const auto submenu = [this] (juce::CommandID first, int count)
    {
        juce::PopupMenu items;

        for (auto id = first; id < first + count; ++id)
            addCommandItem (items, id);

        return items;
    };

    juce::PopupMenu menu;

    for (const auto entry : menus[std::size_t (index)].entries)
    {
        // The log's buttons are kept up to date only while their page is shown.
        if (entry == Ids::exportDiagnostics)
            refreshMeetingLogs();

        if (entry == separator)
            menu.addSeparator();
        else if (entry == panelsSubmenu)
            menu.addSubMenu (utf8 ("Панели"), submenu (Ids::firstPanel, int (allWorkspacePanels.size())));
        else if (entry == presetsSubmenu)
            menu.addSubMenu (utf8 ("Пресеты · создать копию"), submenu (Ids::firstPreset, numWorkspacePresets));
        else
            addCommandItem (menu, entry);
    }

    return menu;
}

/** A plain item with the command's id. JUCE's own command items invoke themselves, and a menu bar then reports them
    to `menuItemSelected` as well, so that every toggle would undo itself. */
void MainComponent::addCommandItem (juce::PopupMenu& menu, juce::CommandID id, const char* name)
{
    if (const auto command = findCommand (id))
        menu.addItem (id, name != nullptr ? utf8 (name) : command->name, command->active, command->ticked);
}

void MainComponent::menuItemSelected (int commandId, int)
{
    // The click took the focus to the menu, and the window would get it back too late for an edit command.
    if (auto* window = getPeer())
    {
        window->grabFocus();

        if (getCurrentlyFocusedComponent() == nullptr)
            window->handleFocusGain();
    }

    commandManager.invokeDirectly (commandId, true);
}

} // namespace corvane
