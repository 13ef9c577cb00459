/*
 * Builds the main window's commands afresh from the current state whenever JUCE asks about them or
 * performs one, so no stored list has to be kept in step with the controls. currentCommands joins
 * the text editing commands and the six groups, and getAllCommands, getCommandInfo and perform all
 * work from that list. A command tied to a button clicks it, which leaves the logic in the
 * button's handler; the others carry an action of their own or, for the window manager's commands,
 * none.
 */
#include "main/MainComponent.h"

#include "core/BuildInfo.h"
#include "core/Text.h"
#include "main/CommandIds.h"
#include "ui/gallery/GalleryWindow.h"

namespace corvane
{
namespace Ids = CommandIds;

Command MainComponent::pageCommand (juce::CommandID id, const char* name, SidePanelPage page)
{
    return { id, utf8 (name), [this, page] { showSidePanel (page); } };
}

Commands MainComponent::meetingCommands()
{
    const auto editName = [this]
    {
        showSidePanelAt (SidePanelPage::meeting, meeting.nameField);
        meeting.nameField.selectAll();
    };

    // Commands made from a button are enabled with it, so updateMeetingControls decides when
    // creating, joining, copying or leaving is possible. Rename acts on the field instead and
    // repeats that decision through the field's read-only flag.
    return {
        Command (Ids::createMeeting, header.createButton),
        Command (Ids::joinMeeting, header.joinButton),
        Command (Ids::copyInvitation, meeting.copyButton),
        Command (Ids::rename, utf8 ("Изменить имя…"), editName).activeIf (! meeting.nameField.isReadOnly()),
        Command (Ids::chooseAvatar, meeting.avatarButton),
        pageCommand (Ids::meetingSettings, "Параметры встречи…", SidePanelPage::meeting),
        Command (Ids::leaveMeeting, meeting.leaveButton),
    };
}

Commands MainComponent::soundCommands()
{
    const auto processing = [this] (juce::CommandID id, const char* name, std::size_t stage)
    { return Command (id, utf8 (name), [this, stage] { showProcessing (stage); }); };

    // The microphone's tick is inverted because its toggle mutes: toggle on means muted, so the
    // command, which is worded as "microphone on", is unticked.
    return {
        Command (Ids::toggleAudio, statusBar.audioButton, utf8 ("Звук включён")).tickedIf (audioEngine.started()),
        Command (Ids::toggleMicrophone, mixer.muteVoiceToggle, utf8 ("Микрофон включён"))
            .tickedIf (! mixer.muteVoiceToggle.getToggleState()),
        Command (Ids::toggleCamera, cameraControls.cameraButton, utf8 ("Камера включена")).tickedIf (isCameraOpen()),
        pageCommand (Ids::settings, "Настройки…", SidePanelPage::devices),
        pageCommand (Ids::audioDevices, "Аудиоустройства…", SidePanelPage::devices),
        pageCommand (Ids::cameraSettings, "Настройки камеры…", SidePanelPage::camera),
        Command (Ids::midiDevices, utf8 ("MIDI-устройства…"),
                 [this] { showSidePanelAt (SidePanelPage::devices, devices.midiBox); }),
        Command (Ids::microphonePlugins, mixer.pluginButtons[SynthChain::voice], utf8 ("Плагины микрофона…")),
        Command (Ids::instrumentPlugins, mixer.pluginButtons[SynthChain::instrument],
                 utf8 ("Плагины гитары / инструмента…")),
        Command (Ids::keysPlugins, mixer.pluginButtons[SynthChain::keys], utf8 ("Инструмент MIDI / VSTi…")),
        processing (Ids::microphoneProcessing, "Обработка микрофона…", GainStage::voice),
        processing (Ids::instrumentProcessing, "Обработка гитары / инструмента…", GainStage::instrument),
        processing (Ids::keysProcessing, "Обработка клавиш…", GainStage::synth),
        processing (Ids::headphonesProcessing, "Обработка наушников…", GainStage::output),
        processing (Ids::metronomeProcessing, "Обработка метронома…", GainStage::click),
    };
}

Commands MainComponent::viewCommands()
{
    const auto page = [this] (juce::CommandID id, const char* name, StudioPage shown)
    { return Command (id, utf8 (name), [this, shown] { setStudioView (shown); }).tickedIf (studioPage == shown); };

    // The tick is read while the list is built, but the toggle acts on the panel's state at the
    // time the command runs.
    const auto panel = [this] (juce::CommandID id, const juce::String& name, WorkspacePanel toggled)
    {
        return Command (id, name, [this, toggled] { workspaceView.togglePanel (toggled); })
            .tickedIf (workspaceView.isPanelShown (toggled));
    };

    const auto toggleTuner = [this]
    {
        // The shown variant is asked for when the command runs, not captured, so the flag goes to
        // the layout then on show. No button handler is involved, so the change is saved here.
        shownVariant().voiceTuner = ! shownVariant().voiceTuner;
        saveWorkspace();
    };

    // The keyboard's expansion and its panel are separate states: without the panel the command is
    // inactive, and the tick tells whether the keyboard is expanded.
    Commands commands {
        page (Ids::lessonPage, "Занятие", StudioPage::lesson),
        page (Ids::galleryPage, "Галерея", StudioPage::gallery),
        Command (Ids::toggleKeyboard, keyboard.keyboardToggle, utf8 ("Клавиатура развёрнута"))
            .activeIf (workspaceView.isPanelShown (WorkspacePanel::keyboard))
            .tickedIf (isKeyboardShown()),
        Command (Ids::toggleMixer, toolbar.mixerToggle, utf8 ("Микшер")).tickedIf (isMixerShown()),
        Command (Ids::toggleVoiceTuner, utf8 ("Тюнер микрофона"), toggleTuner).tickedIf (shownVariant().voiceTuner),
        panel (Ids::toggleMetronomePanel, utf8 ("Показывать панель метронома"), WorkspacePanel::metronome),
    };

    // A panel's id is the base plus its enum value, so value 3 gives 0x6103. Reordering
    // WorkspacePanel changes which panel an id stands for.
    for (const auto each : allWorkspacePanels)
        commands.push_back (panel (Ids::firstPanel + int (each), panelTitle (each), each));

    return commands;
}

Commands MainComponent::layoutCommands()
{
    const bool editing = workspaceView.isEditing();

    // Deleting needs at least two profiles, so the last one cannot be removed from here.
    Commands commands {
        Command (Ids::editLayout, toolbar.editButton, utf8 ("Редактировать компоновку")).tickedIf (editing),
        Command (Ids::cancelLayoutEdit, toolbar.cancelButton, utf8 ("Отменить изменения компоновки"))
            .activeIf (editing),
        Command (Ids::saveLayoutAs, utf8 ("Сохранить компоновку как…"), [this] { askForLayoutName(); })
            .activeIf (canAddProfile()),
        Command (Ids::resetLayout, utf8 ("Стандартная компоновка для размера окна"), [this] { resetShownVariant(); }),
        Command (Ids::deleteLayout, utf8 ("Удалить текущую компоновку"), [this] { deleteProfile(); })
            .activeIf (workspaceLayout.profiles.size() > 1),
    };

    // The index is captured by value, as the loop variable is gone by the time a command runs.
    // Preset 2 has the id 0x6202.
    for (int preset = 0; preset < numWorkspacePresets; ++preset)
        commands.push_back (
            Command (Ids::firstPreset + preset, presetName (preset), [this, preset] { addWorkspacePreset (preset); })
                .activeIf (canAddProfile()));

    return commands;
}

Commands MainComponent::windowCommands()
{
    // Whichever window is in front is the window manager's to close, minimise or enlarge. Were the main window to act
    // on them, closing the guide from the menu bar would end the lesson.
    const auto unhandled = [] (juce::CommandID id, const char* name) { return Command (id, utf8 (name), nullptr); };

    // A gallery window that exists but is hidden counts as not out. The null test has to come
    // first.
    const bool galleryIsOut = galleryWindow != nullptr && galleryWindow->isVisible();

    // One id serves both directions. The first action uses galleryWindow without testing it again,
    // which holds because perform builds the command from the present state just before running
    // it.
    return {
        galleryIsOut ? Command (Ids::galleryWindow, utf8 ("Вернуть галерею в главное окно"),
                                [this] { galleryWindow->closeButtonPressed(); })
                     : Command (Ids::galleryWindow, cameraControls.galleryButton, utf8 ("Галерея отдельным окном")),
        unhandled (Ids::closeWindow, "Закрыть активное окно"),
        unhandled (Ids::minimiseWindow, "Свернуть активное окно"),
        unhandled (Ids::fullScreen, "Полноэкранный режим"),
    };
}

Commands MainComponent::helpCommands()
{
    const auto showAbout = [this]
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, utf8 ("О Corvane"),
                                                juce::String (build::version) + " " + build::channel
                                                    + utf8 (" · сборка ") + juce::String (build::number),
                                                {}, this);
    };

    // Updates are withheld from the moment a meeting becomes active, even before admission, and
    // while audio is starting.
    return {
        Command (Ids::about, utf8 ("О Corvane…"), showAbout),
        Command (Ids::help, header.helpButton),
        Command (Ids::checkUpdates, utf8 ("Проверить обновления…"), [this] { showUpdates(); })
            .activeIf (! meetingSnapshot.active && ! audioStartPending),
        pageCommand (Ids::diagnostics, "Диагностика…", SidePanelPage::diagnostics),
        Command (Ids::exportDiagnostics, diagnostics.exportButton),
        Command (Ids::markProblem, diagnostics.markerButton),
    };
}

Commands MainComponent::currentCommands()
{
    // A dialog blocks everything but the editing of its own text.
    const bool unblocked = getCurrentlyModalComponent() == nullptr;
    // These go in ahead of the loop and so miss its activeIf, which keeps copy and paste working
    // in a dialog's text field.
    auto commands = textEditingCommands();

    // The copy in `group` is needed: elements of an initializer list are const and could not be
    // moved from. activeIf has to add to the conditions the groups have set; if it replaced them,
    // rename would become active again with a read-only name field.
    for (auto group :
         { meetingCommands(), soundCommands(), viewCommands(), layoutCommands(), windowCommands(), helpCommands() })
        for (auto& command : group)
            commands.push_back (std::move (command).activeIf (unblocked));

    return commands;
}

// Builds the whole list for a single id and moves the match out of that temporary, so the caller
// owns the result. If an id occurred twice, the first would win.
std::optional<Command> MainComponent::findCommand (juce::CommandID id)
{
    for (auto& command : currentCommands())
        if (command.id == id)
            return std::move (command);

    return std::nullopt;
}

// In the six groups the state alters a command's name, action, tick or activity but not its id, so
// the ids collected here stay valid as the state changes.
void MainComponent::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    for (const auto& command : currentCommands())
        ids.add (command.id);
}

void MainComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (const auto command = findCommand (id))
    {
        // setInfo overwrites the flags, so it has to come before setActive and setTicked, which
        // change single bits of them. For an unknown id, info is left as it came.
        info.setInfo (command->name, command->name, "Corvane", 0);
        info.setActive (command->active);
        info.setTicked (command->ticked);
    }
}

// Judges the command by the state at this moment, not by what a menu showed when it was opened.
// False, for an unknown, inactive or unhandled command, tells JUCE that nothing was done here.
bool MainComponent::perform (const InvocationInfo& invocation)
{
    const auto command = findCommand (invocation.commandID);

    if (! command || ! command->active || command->action == nullptr)
        return false;

    command->action();
    return true;
}

} // namespace corvane
