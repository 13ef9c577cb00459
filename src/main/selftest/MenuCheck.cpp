/*
 * Verifies that the application's commands are registered, are enabled in the right meeting states
 * and act when invoked, without starting audio or a meeting. MenuCheck::run saves the state of the
 * window, lets the checks overwrite it one after another, and restores it at the end. A failed
 * expectation is logged and remembered in passed but stops nothing, so the restoring is still
 * reached. One piano note is marked as held the whole time, to show that the commands leave the
 * notes alone.
 */
#include "main/MainComponent.h"

#include "main/CommandIds.h"

namespace corvane
{
namespace Ids = CommandIds;

/** The steps of `MainComponent::verifyMenus`. Every check runs, and each failure is logged. */
class MenuCheck
{
public:
    explicit MenuCheck (MainComponent& component) : main (component) {}

    bool run()
    {
        checkRegistration();

        // The four values are copies, since the checks write to the originals.
        const auto snapshot = main.meetingSnapshot;
        const auto layout = main.workspaceLayout;
        const auto studioPage = main.studioPage;
        const auto sidePanelPage = main.sidePanelPage;
        // The exchange marks the note as held and hands back its earlier value in one step.
        // heldNotes has to come after it, so that the 1 is part of what is compared later.
        const auto wasHeld = main.audioEngine.meters.notes[heldNote].exchange (1);
        const auto notesBefore = heldNotes();

        checkMeetingStates();
        checkNavigation();
        checkNothingSounded (notesBefore);

        // The notes were compared before this, so the earlier value may return now. The layout has
        // to be assigned before saveWorkspace, or the one changed by the keyboard panel command
        // would be saved.
        main.audioEngine.meters.notes[heldNote] = wasHeld;
        main.meetingSnapshot = snapshot;
        main.workspaceLayout = layout;
        main.saveWorkspace();
        main.setStudioView (studioPage);
        main.showSidePanel (sidePanelPage);
        return passed;
    }

private:
    static constexpr std::size_t heldNote = 64;

    void checkRegistration()
    {
        auto& manager = main.commandManager;
        // The command manager starts here when it looks for somebody to perform a command, so the
        // invocations in checkNavigation depend on it.
        expect (manager.getFirstCommandTarget (Ids::settings) == &main, "first command target");

        for (const auto& command : main.currentCommands())
            expect (command.name.isNotEmpty() && manager.getCommandForID (command.id) != nullptr,
                    "registered command " + juce::String (command.id));

        // The menu name is passed empty, so the index alone has to be enough to build each menu.
        for (int index = 0; index < main.getMenuBarNames().size(); ++index)
            expect (main.getMenuForIndex (index, {}).getNumItems() > 0, "nonempty menu " + juce::String (index));
    }

    void checkMeetingStates()
    {
        const auto nothingCanStart = [this]
        { return ! isActive (Ids::createMeeting) && ! isActive (Ids::joinMeeting) && ! isActive (Ids::checkUpdates); };

        // A default snapshot stands for being in no meeting: there is nothing to copy or leave,
        // and looking for updates is allowed.
        main.meetingSnapshot = {};
        main.updateControls();
        expect (! isActive (Ids::copyInvitation) && ! isActive (Ids::leaveMeeting) && isActive (Ids::checkUpdates),
                "idle commands");

        setAudioStartPending (true);
        expect (nothingCanStart(), "pending preparation commands");

        // The snapshot is filled before the pending mark is cleared, because setAudioStartPending
        // ends in updateControls and so refreshes the commands for both changes. The microphone's
        // tick is the opposite of the mute toggle: muted means not ticked.
        main.meetingSnapshot.active = main.meetingSnapshot.live = true;
        main.meetingSnapshot.inviteUrl = "https://menus.corvane.test/#room=test&key=test";
        setAudioStartPending (false);
        expect (isActive (Ids::copyInvitation) && isActive (Ids::leaveMeeting) && nothingCanStart()
                    && isTicked (Ids::toggleMicrophone) != main.mixer.muteVoiceToggle.getToggleState(),
                "joined commands");
    }

    void checkNavigation()
    {
        expect (invoke (Ids::galleryPage) && main.studioPage == StudioPage::gallery && isTicked (Ids::galleryPage)
                    && ! isTicked (Ids::toggleKeyboard),
                "gallery command");
        expect (invoke (Ids::lessonPage) && main.studioPage == StudioPage::lesson && isTicked (Ids::lessonPage),
                "lesson command");
        expect (invoke (Ids::settings) && main.sidePanelPage == SidePanelPage::devices, "settings command");
        expect (invoke (Ids::meetingSettings) && main.sidePanelPage == SidePanelPage::meeting, "meeting command");

        // The command toggles the panel, so the result is compared with the state before it and
        // not with a fixed one.
        const bool wasShown = main.workspaceView.isPanelShown (WorkspacePanel::keyboard);
        expect (invoke (Ids::firstPanel + int (WorkspacePanel::keyboard))
                    && main.workspaceView.isPanelShown (WorkspacePanel::keyboard) != wasShown,
                "keyboard panel command");
    }

    void checkNothingSounded (const HeldVelocities& notesBefore)
    {
        // The session is asked for its own snapshot here, because checkMeetingStates has left an
        // invented active meeting in main.meetingSnapshot.
        const auto notes = heldNotes();
        expect (notes[heldNote] != 0 && ! main.audioEngine.started() && ! main.meetingSession.snapshot().active,
                "menu commands preserve note and inactive capture");

        for (std::size_t note = 0; note < notes.size(); ++note)
            expect (notes[note] == notesBefore[note],
                    "menu shortcuts preserve every piano note " + juce::String (note));
    }

    HeldVelocities heldNotes() const
    {
        // The notes are atomics read one by one, so this is no picture of a single instant. It is
        // enough here because the expected values stay put.
        HeldVelocities notes {};
        std::ranges::copy (main.audioEngine.meters.notes, notes.begin());
        return notes;
    }

    void setAudioStartPending (bool pending)
    {
        main.audioStartPending = pending;
        ++main.audioStartGeneration;
        main.updateControls();
    }

    // The id has to be one that findCommand knows, as the result is dereferenced at once.
    bool isActive (juce::CommandID id) const { return main.findCommand (id)->active; }
    bool isTicked (juce::CommandID id) const { return main.findCommand (id)->ticked; }
    // The false asks for a synchronous call, so a command has taken effect when this returns and
    // its page can be checked in the same expression.
    bool invoke (juce::CommandID id) const { return main.commandManager.invokeDirectly (id, false); }

    void expect (bool condition, const juce::String& name)
    {
        if (! condition)
            juce::Logger::writeToLog ("FAIL menu: " + name);

        // Once false, this stays false, whatever later checks find.
        passed = passed && condition;
    }

    MainComponent& main;
    bool passed = true;
};

bool MainComponent::verifyMenus()
{
    return MenuCheck (*this).run();
}

} // namespace corvane
