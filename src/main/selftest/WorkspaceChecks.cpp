/*
 * Takes the workspace editor through one chain of steps: drops, merged tabs, a cancelled edit,
 * hidden panels, saved profiles, presets and display scales, with a note held throughout. The
 * order matters: checkDropZones turns editing on, checkMergedTabs builds the tabs that
 * checkTabSelection works, and checkCancelledEdit ends that edit by comparing with the standard
 * layout. Most steps install the layout they need, and the JSON text of a layout serves as the
 * measure of equality.
 */
#include "core/Text.h"
#include "main/selftest/LayoutSelfTest.h"

namespace corvane
{
using namespace selftest;

namespace
{
constexpr int laptopWidth = 1280, laptopHeight = 800;

/** Works the first thing in a host's header that brings the people panel to the front, if it has one. */
bool selectPeopleTab (const juce::Component& host)
{
    // Returns straight after the first hit, because a click may rearrange the children that this
    // loop is walking through.
    for (auto* child : host.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* tab = dynamic_cast<juce::TextButton*> (child);
            tab != nullptr && tab->getButtonText() == panelTitle (WorkspacePanel::people))
        {
            click (*tab);
            return true;
        }

        if (auto* picker = dynamic_cast<juce::ComboBox*> (child);
            picker != nullptr && picker->getTitle() == utf8 ("Вкладки группы панелей")
            && picker->indexOfItemId (1) >= 0)
        {
            // Notified synchronously, so the tab has changed by the time the caller looks at it.
            picker->setSelectedId (1, juce::sendNotificationSync);
            return true;
        }
    }

    return false;
}
} // namespace

void LayoutSelfTest::checkWorkspace()
{
    const auto standard = WorkspaceLayout().toJson();
    main.setSize (laptopWidth, laptopHeight);
    installLayout (standard);
    main.setStudioView (StudioPage::lesson);
    main.showSidePanel (SidePanelPage::none);

    // Taken before the first edit, as the reference for the sound.
    savedSound = currentSound();
    const Restored<std::uint8_t> held (engine.meters.notes[layoutNote], 1);

    checkDropZones (standard);
    checkMergedTabs (standard);
    checkTabSelection();
    checkCancelledEdit (standard);
    checkHiddenPanelsReturn (standard);
    checkSavedProfiles();

    // Now includes the profile saved by checkSavedProfiles, which the presets and scales must not
    // lose.
    const auto withOwnProfile = layout.toJson();

    for (int preset = 0; preset < studioVocal; ++preset)
        checkPreset (preset, withOwnProfile);

    checkDisplayScales (withOwnProfile);
    // The checks above may leave another layout or size behind, and the cancel below is compared
    // with this one.
    installLayout (withOwnProfile);
    main.setSize (laptopWidth, laptopHeight);

    click (main.toolbar.editButton);
    choose (main.toolbar.profileBox, WorkspaceControls::firstPresetId);
    click (main.toolbar.cancelButton);
    expect (layout.toJson() == withOwnProfile);
    reportCheckpoint ("four factory presets, Air13 controls, preserved profiles/audio/MIDI and cancel");
}

/** Leaves the workspace in edit mode. */
void LayoutSelfTest::checkDropZones (const juce::String& standard)
{
    // Outside edit mode a move has to be refused.
    expect (! view.movePanel (Panel::microphone, Panel::people, WorkspaceZone::left));
    click (main.toolbar.editButton);
    expect (view.isEditing() && main.toolbar.cancelButton.isVisible());

    for (std::size_t zone = 0; zone <= std::size_t (WorkspaceZone::tabs); ++zone)
    {
        // Installed anew for each zone, since the previous drop moved the microphone; the people
        // panel is therefore measured afterwards.
        installLayout (standard);
        const auto people = host (Panel::people);
        const auto centre = people.getCentre();
        // An eighth is taken off every side: a panel 800 wide is aimed at 100 pixels inside its
        // left and right edges.
        const auto inner = people.reduced (people.getWidth() / 8, people.getHeight() / 8);
        const std::array points { centre.withX (inner.getX()), centre.withX (inner.getRight()),
                                  centre.withY (inner.getY()), centre.withY (inner.getBottom()), centre };

        // points is indexed by the zone's number: 0 to 3 aim at the left, right, top and bottom,
        // and 4 at the centre. A zone added before tabs would shift this and read past the array.
        expect (view.dropPanel (Panel::microphone, points[zone]));
        expect (view.verifyGeometry());
        reportCheckpoint ("workspace drop zone " + juce::String (zone));
    }
}

void LayoutSelfTest::checkMergedTabs (const juce::String& standard)
{
    installLayout (standard);
    expect (view.movePanel (Panel::microphone, Panel::people, WorkspaceZone::left));
    // A drop on the centre merges the panels into tabs and brings the dropped one to the front,
    // which hides people behind instrument.
    expect (view.dropPanel (Panel::instrument, host (Panel::people).getCentre()));

    const auto metronome = host (Panel::metronome);
    // The empty path addresses the root divider; moving it must change the metronome's place.
    expect (view.setSplitRatio ({}, 0.28));
    expect (host (Panel::metronome) != metronome);
    expect (! isOnScreen (Panel::people) && isOnScreen (Panel::instrument));
    reportCheckpoint ("workspace merged tabs and root divider");
}

void LayoutSelfTest::checkTabSelection()
{
    // The search goes on after a hit, because |= evaluates its right side every time.
    bool found = false;

    // A new tab rearranges the view's children, and may replace its dividers.
    for (int index = 0; index < view.getNumChildComponents(); ++index)
        if (const auto* child = view.getChildComponent (index); child->isVisible())
            found |= selectPeopleTab (*child);

    expect (found && isOnScreen (Panel::people) && ! isOnScreen (Panel::instrument));
    expect (view.verifyStableVisibility());
    reportCheckpoint ("workspace tab selection through visible buttons or picker");

    checkStudioLayout();
    writeSnapshot ("builder-edit-tabs");
}

void LayoutSelfTest::checkCancelledEdit (const juce::String& standard)
{
    // Saved and stored while still editing, so that cancel has to undo the new profile as well as
    // the moves, both in memory and in the store.
    expect (layout.saveAs (utf8 ("Отменяемый вид")));
    main.saveWorkspace();
    click (main.toolbar.cancelButton);
    expect (! view.isEditing() && layout.toJson() == standard && storedLayout() == standard);
    reportCheckpoint ("workspace edit/cancel, tabs and divider");
}

void LayoutSelfTest::checkHiddenPanelsReturn (const juce::String& standard)
{
    click (main.toolbar.mixerToggle);
    expect (! view.isPanelShown (Panel::microphone));
    // Showing one channel has to turn the whole mixer setting back on, or the panel would stay
    // hidden.
    view.togglePanel (Panel::microphone);
    expect (main.mixerVisibleSetting && view.isPanelShown (Panel::microphone) && isOnScreen (Panel::microphone));

    expect (! view.isPanelShown (Panel::inspector));
    // No side page is open at this point, so showing the inspector also has to choose one, the
    // meeting page.
    view.togglePanel (Panel::inspector);
    expect (main.sidePanelPage == SidePanelPage::meeting);
    expect (view.isPanelShown (Panel::inspector) && isOnScreen (Panel::inspector));
    view.togglePanel (Panel::inspector);
    expect (! view.isPanelShown (Panel::inspector) && ! isOnScreen (Panel::inspector));

    main.showSidePanel (SidePanelPage::none);
    installLayout (standard);
    reportCheckpoint ("hidden mixer channel and inactive inspector return in one menu action");
}

void LayoutSelfTest::checkSavedProfiles()
{
    const auto name = utf8 ("Мой конструктор");
    auto& editButton = main.toolbar.editButton;

    click (editButton);
    expect (view.movePanel (Panel::microphone, Panel::keyboard, WorkspaceZone::top));
    expect (layout.saveAs (name));
    main.saveWorkspace();
    // A second click on the edit button ends the edit and keeps it, unlike cancel.
    click (editButton);
    expect (! view.isEditing() && main.toolbar.profileBox.getText() == name);

    // The stored text must survive a round trip: parsed and written again, it equals the live
    // layout.
    WorkspaceLayout stored;
    expect (stored.parse (storedLayout()) && stored.toJson() == layout.toJson());

    // An edit in a wide window belongs to the wide variant alone.
    const auto compact = layout.variant (false);
    const auto microphone = host (Panel::microphone);
    // At this size the wide variant is in use, so the move of the headphones must leave the
    // compact variant, and the microphone's place in it, untouched.
    main.setSize (3440, 1440);
    click (editButton);
    expect (view.movePanel (Panel::headphones, Panel::people, WorkspaceZone::right));
    click (editButton);
    main.setSize (laptopWidth, laptopHeight);
    expect (layout.variant (false) == compact && host (Panel::microphone) == microphone);

    // Resets the compact variant only, after the comparison above no longer needs it.
    layout.resetVariant (false);
    main.saveWorkspace();
    checkStudioLayout();
    expectSoundUnchanged();
    reportCheckpoint ("workspace saved profiles, display variants and unchanged audio/MIDI");
}

} // namespace corvane
