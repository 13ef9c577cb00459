/*
 * Checks the layout model behind the workspace without opening a window: moving panels, refusing
 * bad edits, naming profiles, and writing the state to JSON and back. The first tests compare a
 * short text of the panel tree, which describe() builds recursively from the branch that stageOf()
 * picks. The others mostly compare whole layouts, so a field changed by mistake also fails them.
 * The bool in these calls picks the variant, false for compact and true for wide.
 */
#include "UiTest.h"
#include "ui/workspace/WorkspaceLayout.h"

#include <random>

namespace corvane
{
namespace
{
using enum WorkspacePanel;
using Zone = WorkspaceZone;

/** The tree in short: "(a | b)" side by side, "(a / b)" stacked, "[a *b]" tabs with b in front. */
juce::String describe (const WorkspaceNode& node)
{
    if (node.kind == WorkspaceNode::Kind::panel)
        return panelIdentifier (node.panel);

    if (node.kind == WorkspaceNode::Kind::split)
        return "(" + describe (node.children[0]) + (node.vertical ? " / " : " | ") + describe (node.children[1]) + ")";

    juce::StringArray tabs;

    for (const auto& tab : node.children)
        tabs.add ((tab.panel == node.active ? "*" : "") + describe (tab));

    return "[" + tabs.joinIntoString (" ") + "]";
}

juce::String stageOf (const WorkspaceLayout& layout)
{
    return describe (layout.variant (false).root.children[1].children[0].children[0]);
}

juce::String nameOf (const WorkspaceLayout& layout)
{
    return layout.profiles[(size_t) layout.selected].name;
}
} // namespace

TEST (WorkspaceLayout, MovesAPanelIntoEachZone)
{
    const std::pair<Zone, const char*> cases[] = { { Zone::left, "((keys | people) | keyboard)" },
                                                   { Zone::right, "((people | keys) | keyboard)" },
                                                   { Zone::top, "((keys / people) | keyboard)" },
                                                   { Zone::bottom, "((people / keys) | keyboard)" },
                                                   { Zone::tabs, "([people *keys] | keyboard)" } };

    for (const auto& [zone, expected] : cases)
    {
        WorkspaceLayout layout;
        // Both flags start out false because a successful move has to turn them back on.
        layout.variant (false).mixerVisible = layout.variant (false).visible[people] = false;

        ASSERT_TRUE (layout.move (false, keys, people, zone));
        EXPECT_EQ (stageOf (layout), expected);
        EXPECT_TRUE (layout.variant (false).mixerVisible && layout.variant (false).visible[people]);
        EXPECT_EQ (layout.variant (true), defaultVariant (true));
    }
}

TEST (WorkspaceLayout, TabGroupsGrowDockAsAWholeAndCollapse)
{
    WorkspaceLayout layout;
    layout.move (false, keys, people, Zone::tabs);
    layout.move (false, microphone, keys, Zone::tabs);
    EXPECT_EQ (stageOf (layout), "([people keys *microphone] | keyboard)");

    // The front tab leaves, so the group falls back to its first tab.
    layout.move (false, microphone, keyboard, Zone::top);
    EXPECT_EQ (stageOf (layout), "([*people keys] | (microphone / keyboard))");

    // Docking beside a tab splits off from the whole group and brings the target tab to the front.
    // The split that microphone leaves has one child left, so keyboard takes its place.
    layout.move (false, microphone, keys, Zone::left);
    EXPECT_EQ (stageOf (layout), "((microphone | [people *keys]) | keyboard)");

    // One tab remains in the old group, which becomes a plain panel.
    layout.move (false, people, keyboard, Zone::tabs);
    EXPECT_EQ (stageOf (layout), "((microphone | keys) | [keyboard *people])");
}

TEST (WorkspaceLayout, RefusedEditsChangeNothing)
{
    WorkspaceLayout layout;

    EXPECT_FALSE (layout.move (false, keys, keys, Zone::left));
    EXPECT_FALSE (layout.move (false, keys, people, Zone (5)));
    EXPECT_FALSE (layout.move (false, keys, WorkspacePanel (8), Zone::left));
    EXPECT_FALSE (layout.move (false, WorkspacePanel (-1), keys, Zone::left));
    EXPECT_FALSE (layout.addPreset (-1) || layout.addPreset (6));

    // NaN is false in every ordered comparison, so a check that only asks for too small or too
    // large would let it through.
    for (const double ratio : { 0.04, 0.96, std::nan ("") })
        EXPECT_FALSE (layout.setRatio (false, {}, ratio));

    // From the root, 0 leads to the metronome, a panel without a divider; -1 and 2 name no child
    // of a split; seventeen steps run past the bottom of the tree.
    for (const auto& path : { std::vector { 0 }, { -1 }, { 2 }, std::vector (17, 1) })
        EXPECT_FALSE (layout.setRatio (false, path, 0.5));

    // Refused in turn for being blank, for matching the first profile once trimmed, for a control
    // character, and for 33 characters where 32 are allowed.
    for (const auto& name : { utf8 ("  "), utf8 (" Мой урок "), utf8 ("a\tb"), utf8 ("я").paddedLeft ('x', 33) })
        EXPECT_FALSE (layout.saveAs (name));

    EXPECT_EQ (layout, WorkspaceLayout());
}

TEST (WorkspaceLayout, ProfilesGetUniqueNamesUpToTheLimit)
{
    WorkspaceLayout layout;
    ASSERT_TRUE (layout.addPreset (3) && layout.addPreset (3) && layout.addPreset (3));
    EXPECT_EQ (nameOf (layout), utf8 ("Студия (3)"));

    // Index 2 is the copy numbered 2. The next copy takes that lowest free number instead of
    // counting on to 4. Until it is added, selected is 3 with three profiles left, one past the
    // end.
    layout.profiles.erase (layout.profiles.begin() + 2);
    layout.addPreset (3);
    EXPECT_EQ (nameOf (layout), utf8 ("Студия (2)"));

    ASSERT_TRUE (layout.saveAs (utf8 ("  МОЙ УРОК ")));
    EXPECT_EQ (nameOf (layout), utf8 ("МОЙ УРОК"));
    EXPECT_TRUE (layout.variant (true).studio);
    // Each letter takes two bytes in UTF-8, so these 64 bytes show that the limit counts
    // characters.
    EXPECT_TRUE (layout.saveAs (juce::String::repeatedString (utf8 ("я"), 32)));

    // Six profiles exist here and the loop adds six. The assertion ends the test if the limit
    // fails, where the loop would otherwise run on.
    while (layout.addPreset (0))
        ASSERT_LE (layout.profiles.size(), 12u);

    EXPECT_EQ (layout.profiles.size(), 12u);
    EXPECT_FALSE (layout.saveAs ("one more"));
}

TEST (WorkspaceLayout, ARatioReplacesFixedSizesAndAResetBringsThemBack)
{
    WorkspaceLayout layout;
    layout.addPreset (0);
    const auto preset = layout.variant (false);

    ASSERT_TRUE (layout.setRatio (false, { 1 }, 0.5));
    EXPECT_EQ (layout.variant (false).root.children[1].dock, 0);
    EXPECT_TRUE (layout.variant (false).metronomeAutoHeight);

    // The empty path is the root, whose divider borders the metronome, so a ratio set here ends
    // the automatic height.
    ASSERT_TRUE (layout.setRatio (false, {}, 0.3));
    EXPECT_FALSE (layout.variant (false).metronomeAutoHeight);

    layout.resetVariant (false);
    EXPECT_EQ (layout.variant (false), preset);

    // The wide variant is a plain studio, which gets its keyboard and instrument back.
    EXPECT_FALSE (layout.variant (true).keyboardExpanded || layout.variant (true).visible[instrument]);
    layout.resetVariant (true);
    EXPECT_EQ (layout.variant (true), presetVariant (3, true));
}

TEST (WorkspaceJson, RandomlyEditedLayoutsSurviveUnchanged)
{
    WorkspaceLayout layout;
    layout.saveAs (utf8 ("Урок \"🎹\" \\ \x01"));

    for (int preset = 0; preset < numWorkspacePresets; ++preset)
        layout.addPreset (preset);

    std::mt19937 random (7);
    const auto below = [&] (int limit) { return (int) (random() % (unsigned) limit); };

    for (int edit = 0; edit < 200; ++edit)
    {
        // A new object each round, so that a field which parse() skips shows its default and not
        // the last round's value.
        WorkspaceLayout read;
        ASSERT_TRUE (read.parse (layout.toJson())) << layout.toJson();
        ASSERT_EQ (read, layout);

        layout.selected = below ((int) layout.profiles.size());
        layout.move (below (2), WorkspacePanel (below (8)), WorkspacePanel (below (8)), Zone (below (5)));
        layout.setRatio (below (2), { below (2) }, below (1000) / 1000.0);
    }
}

TEST (WorkspaceJson, KeepsItsStoredForm)
{
    const auto text = WorkspaceLayout().toJson();

    EXPECT_TRUE (text.startsWith (utf8 (R"({"version": 1, "selected": 0, "profiles": [{"name": "Мой урок", )"
                                        R"("compact": {"root": {"kind": "split", "children": )"
                                        R"([{"kind": "panel", "id": "metronome"}, )")));
    EXPECT_TRUE (text.endsWith (R"(], "vertical": false, "ratio": 0.13}, )"
                                R"("visible": [true, true, true, true, true, true, true, true], )"
                                R"("keyboardExpanded": true, "mixerVisible": true, "compactMixer": false, )"
                                R"("voiceTuner": false, "instrumentTuner": false, "metronomeAutoHeight": true}}]})"));
}

TEST (WorkspaceJson, AnyFaultRefusesTheWholeText)
{
    WorkspaceLayout source;
    source.addPreset (0);
    source.move (true, keys, people, Zone::tabs);
    source.saveAs ("Last");
    const auto good = source.toJson();

    struct Edit
    {
        const char *from, *to;
        bool accepted = false;
    };

    // The first three rows are accepted: one key may be absent, another null, and -1200 is a valid
    // dock. With three profiles, 3 is the first bad index. 4294967296 is 2^32 and 4294967520 is
    // 2^32 + 224, which would turn into the valid 0 and 224 if cut to 32 bits. Changing the id
    // keys to people puts one panel in the tree twice, and the last row makes the root a tab group
    // that holds a split.
    const Edit edits[] = {
        { R"("compactMixer": false, )", "", true },
        { R"("metronomeAutoHeight": true)", R"("metronomeAutoHeight": null)", true },
        { R"("dock": 224)", R"("dock": -1200)", true },
        { R"("version": 1)", R"("version": 2)" },
        { R"("version": 1)", R"("version": 1.0)" },
        { R"("selected": 2)", R"("selected": 3)" },
        { R"("selected": 2)", R"("selected": -1)" },
        { R"("selected": 2)", R"("selected": 4294967296)" },
        { R"("profiles": [)", R"("profiles": [], "other": [)" },
        { R"("profiles": [)", R"("profiles": [7, )" },
        { R"("Last")", R"(" Мой урок")" },
        { R"("Last")", "5" },
        { R"("mixerVisible": true, )", "" },
        { R"("studio": true)", R"("studio": "true")" },
        { R"("studio": true, "airCompact")", R"("airCompact")" },
        { R"("visible": [true, )", R"("visible": [)" },
        { R"("visible": [true, )", R"("visible": [1, )" },
        { R"("dock": 224)", R"("dock": 224.0)" },
        { R"("dock": 224)", R"("dock": 1201)" },
        { R"("dock": 224)", R"("dock": 4294967520)" },
        { R"("ratio": 0.18)", R"("ratio": 1)" },
        { R"("ratio": 0.18)", R"("ratio": "0.18")" },
        { R"("vertical": true)", R"("vertical": 1)" },
        { R"("kind": "split")", R"("kind": "Split")" },
        { R"("id": "keys")", R"("id": "people")" },
        { R"("id": "people")", R"("id": "nobody")" },
        { R"("active": "keys")", R"("active": "inspector")" },
        { R"("kind": "split")", R"("kind": "tabs", "active": "metronome")" },
    };

    for (const auto& edit : edits)
    {
        const auto text = good.replaceFirstOccurrenceOf (utf8 (edit.from), utf8 (edit.to));
        // An edit whose text is not found would leave the JSON good, and an accepted row would
        // then pass without testing a thing.
        ASSERT_NE (text, good) << edit.from;

        WorkspaceLayout layout;
        EXPECT_EQ (layout.parse (text), edit.accepted) << edit.from << " -> " << edit.to;
        // An accepted text must change the new layout, and a refused one must leave it at its
        // default, even when the fault comes late in the text.
        EXPECT_EQ (layout == WorkspaceLayout(), ! edit.accepted) << edit.to;
    }

    // The limit is 262,144 bytes with trailing blanks counted, so one blank more is refused.
    const auto padded = good + juce::String::repeatedString (" ", 262'144 - (int) good.getNumBytesAsUTF8());
    EXPECT_TRUE (WorkspaceLayout().parse (padded));
    EXPECT_FALSE (WorkspaceLayout().parse (padded + " "));

    for (const auto count : { 12u, 13u })
    {
        // Pushed directly, since addPreset() stops at 12. The size serves as a name that no other
        // profile has: "3", "4" and so on.
        while (source.profiles.size() < count)
            source.profiles.push_back (
                { juce::String (source.profiles.size()), source.variant (0), source.variant (1) });

        EXPECT_EQ (WorkspaceLayout().parse (source.toJson()), count == 12);
    }
}
} // namespace corvane
