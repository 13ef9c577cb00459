/*
 * Drives the workspace view as a user would, with simulated mouse and keys where a test needs
 * them, and compares the outcome with the layout. View and test share one WorkspaceLayout:
 * gestures change it through the view, and refresh() brings the view up to date with a direct
 * change. Several tests make the same edit on a copy to get the expected layout, so they cover the
 * path from gesture to edit.
 */
#include "UiTest.h"
#include "ui/workspace/WorkspaceView.h"

namespace corvane::test
{
namespace
{
using enum WorkspacePanel;

// Adds a workspace view to either test base. layout stands before view, which works on it by
// reference and so must be created after it and destroyed before it.
template <typename Base>
struct WithWorkspace : Base
{
    WithWorkspace()
    {
        view.onLayoutChanged = [this] { ++changes; };
        view.setSize (1400, 900);
    }

    juce::Point<int> centreOf (juce::Component& child)
    {
        return view.getLocalPoint (&child, child.getLocalBounds().getCentre());
    }

    juce::Point<int> tabOf (WorkspacePanel panel) { return centreOf (control (view, panelTitle (panel).toRawUTF8())); }

    WorkspaceLayout layout;
    WorkspaceView view { layout };
    int changes = 0;
};

using WorkspaceViewTest = WithWorkspace<UiTest>;
using WorkspaceMouseTest = WithWorkspace<WindowTest>;
} // namespace

TEST_F (WorkspaceMouseTest, DraggingAHeaderDocksInEachZoneInEditModeOnly)
{
    open (view);
    const auto target = view.hostBounds (people);

    drag (view, tabOf (microphone), target.getCentre());
    EXPECT_EQ (layout, WorkspaceLayout());

    view.setEditing (true);
    // Dropped on its own host, the panel must neither move nor report a change.
    drag (view, tabOf (microphone), view.hostBounds (microphone).getCentre());
    EXPECT_EQ (layout, WorkspaceLayout());
    EXPECT_EQ (changes, 0);

    const std::pair<WorkspaceZone, juce::Point<double>> drops[] = { { WorkspaceZone::left, { 0.1, 0.5 } },
                                                                    { WorkspaceZone::right, { 0.9, 0.5 } },
                                                                    { WorkspaceZone::top, { 0.5, 0.1 } },
                                                                    { WorkspaceZone::bottom, { 0.5, 0.9 } },
                                                                    { WorkspaceZone::tabs, { 0.5, 0.5 } } };

    for (const auto& [zone, where] : drops)
    {
        // Back to the default each time, so that target still marks where people stands.
        layout = {};
        view.refresh();
        auto expected = layout;
        expected.move (false, microphone, people, zone);

        moveMouse (view, tabOf (microphone));
        // Done in steps instead of with drag(), because the picture has to be taken while the
        // button is still down.
        setMouseButton (true);
        moveMouse (view, target.getRelativePoint (where.x, where.y));
        snapshot (view, "workspace-drop-" + juce::String ((int) zone));
        setMouseButton (false);

        EXPECT_EQ (layout, expected) << (int) zone;
        EXPECT_TRUE (view.verifyGeometry());
    }

    EXPECT_EQ (changes, 5);

    // The last drop made tabs with microphone in front, so people has no bounds until its tab is
    // clicked, which works outside edit mode too.
    view.setEditing (false);
    EXPECT_TRUE (view.hostBounds (people).isEmpty());
    clickAt (view, tabOf (people));
    EXPECT_FALSE (view.hostBounds (people).isEmpty());
    EXPECT_TRUE (view.hostBounds (microphone).isEmpty());
}

TEST_F (WorkspaceMouseTest, DividersFollowTheMouseAndTheKeysInEditModeOnly)
{
    open (view);
    const auto before = view.hostBounds (people);
    const juce::Point bar (before.getRight() + 3, before.getCentreY());

    drag (view, bar, bar.translated (200, 0));
    EXPECT_EQ (layout, WorkspaceLayout());

    view.setEditing (true);
    drag (view, bar, bar.translated (200, 0));
    // The edge goes to the pointer itself: it stood 3 px left of the grip, so it moves 203 px.
    EXPECT_EQ (view.hostBounds (people).getRight(), bar.x + 200);

    // No click comes in between, so the drag must have given the divider the focus. The two keys
    // together take back 28 px.
    display.xdotool ({ "key", "Up", "Left" });
    EXPECT_TRUE (waitUntil ([&] { return view.hostBounds (people).getRight() == bar.x + 200 - 28; }));

    display.xdotool ({ "key", "Home" });
    EXPECT_TRUE (waitUntil ([&] { return view.hostBounds (people).getWidth() == 697; }));
}

TEST_F (WorkspaceMouseTest, APanelIsDockedAndHiddenFromItsMenu)
{
    open (view);
    view.setEditing (true);
    auto expected = layout;

    // Reads expected by reference, so a case has to update expected before it calls this.
    const auto choose = [&] (WorkspacePanel panel, std::vector<std::string> keyNames)
    {
        auto& host = control<juce::Component> (view, panelTitle (panel).toRawUTF8());
        clickAt (view, centreOf (control (host, "Меню панели")));
        keyNames.insert (keyNames.begin(), "key");
        display.xdotool (keyNames);
        EXPECT_TRUE (waitUntil ([&] { return layout == expected; }));
    };

    // The last submenu is the inspector's; its second item docks at the right.
    expected.move (false, people, inspector, WorkspaceZone::right);
    choose (people, { "Up", "Right", "Down", "Return" });

    expected.variant (false).visible[keys] = false;
    choose (keys, { "Down", "Return" });
}

TEST_F (WorkspaceMouseTest, EscapeClosesWhatFloatsAndReturnsTheFocus)
{
    juce::TextEditor field;
    field.setBounds (400, 300, 100, 30);
    view.attach (people, &field);
    layout.addPreset (5);
    view.setOverlayMode (true);
    view.setSize (936, 515);
    open (view);
    field.grabKeyboardFocus();

    layout.variant (false).mixerVisible = false;
    view.togglePanel (keys);
    view.togglePanel (metronome);
    ASSERT_TRUE (view.isOverlayOpen() && view.isMetronomeFloating() && view.verifyGeometry());
    // The overlay shows the panel without a change to the stored layout.
    EXPECT_FALSE (layout.variant (false).mixerVisible);
    EXPECT_TRUE (control (view, "Скрыть панель метронома").hasKeyboardFocus (false));
    snapshot (view, "workspace-floating");

    // Escape closes one thing at a time: the metronome, opened last, goes first, then the overlay,
    // and the focus returns to the field.
    display.xdotool ({ "key", "Escape" });
    ASSERT_TRUE (waitUntil ([&] { return ! view.isMetronomeFloating(); }));
    EXPECT_TRUE (view.isOverlayOpen());

    display.xdotool ({ "key", "Escape" });
    ASSERT_TRUE (waitUntil ([&] { return ! view.isOverlayOpen(); }));
    EXPECT_TRUE (field.hasKeyboardFocus (false));
}

TEST_F (WorkspaceViewTest, ACrowdedGroupSwitchesThroughAList)
{
    for (const auto panel : { keys, instrument, microphone, headphones })
        layout.move (true, panel, inspector, WorkspaceZone::tabs);

    view.setWide (true);
    view.refresh();
    snapshot (view, "workspace-crowded");
    EXPECT_EQ (findControl (view, "Микрофон"), nullptr);

    auto& list = control<juce::ComboBox> (view, "Вкладки группы панелей");
    EXPECT_EQ (list.getNumItems(), 4); // The inspector is not allowed.

    // Without the inspector, keys comes first in the list. The synchronous notification runs the
    // handler before the next line.
    list.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_FALSE (view.hostBounds (keys).isEmpty());
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (view.verifyGeometry() && view.verifyStableVisibility());
}

TEST_F (WorkspaceViewTest, ACanvasScrollsRatherThanSqueezeItsControls)
{
    PerPanel<juce::Rectangle<int>> placed;
    view.placePanel = [&] (WorkspacePanel panel, juce::Rectangle<int> bounds) { placed[panel] = bounds; };

    view.refresh();
    EXPECT_EQ (placed[keys].getWidth(), view.hostBounds (keys).getWidth() - 8);

    view.setSize (700, 400);
    // The rectangle starts at 0, 0 and is what keys retains when its host gets smaller, so the
    // rest has to be reached by scrolling.
    EXPECT_EQ (placed[keys], juce::Rectangle (224, 190));

    juce::Component stray;
    // Ends at 225, one pixel past the canvas width of 224, which counts only once the component is
    // attached.
    stray.setBounds (200, 0, 25, 10);
    EXPECT_TRUE (view.verifyGeometry());
    view.attach (keys, &stray);
    EXPECT_FALSE (view.verifyGeometry());
}
} // namespace corvane::test
