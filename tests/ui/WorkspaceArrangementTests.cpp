/*
 * Checks the arithmetic that places the workspace's panels and the controls inside two of them,
 * without opening a window. A variant, a size and a few flags go in, and rectangles come out. Some
 * tests sweep many sizes for general rules, such as no overlap, while others pin exact rectangles
 * for chosen sizes. Both rest on the same convention: a panel that is not shown has an empty
 * rectangle.
 */
#include "UiTest.h"
#include "ui/workspace/PanelLayouts.h"
#include "ui/workspace/WorkspaceLayout.h"

namespace corvane
{
namespace
{
using enum WorkspacePanel;
using Rect = WorkspaceRect;

constexpr auto everyPanel = PanelSet::filledWith (true);

WorkspaceGeometry arrange (const WorkspaceVariant& variant, int width, int height, bool editing = false)
{
    return WorkspaceLayout::arrange (variant, { width, height }, everyPanel, editing, false, false);
}

// Returns an empty rectangle for a panel that has no placement, so callers can test for "not
// shown" and position alike.
Rect rectOf (const WorkspaceGeometry& geometry, WorkspacePanel panel)
{
    const auto found = std::ranges::find (geometry.placements, panel, &WorkspaceGeometry::Placement::active);
    return found != geometry.placements.end() ? found->rect : Rect();
}

// Each part must lie within the area and clear of the parts before it. Empty parts are skipped, as
// they stand for what is not shown. Touching edges do not count as overlap, and gaps are allowed.
testing::AssertionResult tile (Rect area, const std::vector<Rect>& parts)
{
    juce::RectangleList<int> taken;

    for (const auto part : parts)
    {
        if (! part.isEmpty() && (! area.contains (part) || taken.intersectsRectangle (part)))
            return testing::AssertionFailure() << part.toString() << " overlaps, or leaves " << area.toString();

        taken.add (part);
    }

    return testing::AssertionSuccess();
}
} // namespace

TEST (WorkspaceArrangement, EveryBuiltInVariantShowsItsPanelsWithoutOverlapAtEverySize)
{
    std::vector variants { defaultVariant (false), defaultVariant (true) };

    for (int preset = 0; preset < numWorkspacePresets; ++preset)
        for (const bool wide : { false, true })
            variants.push_back (presetVariant (preset, wide));

    for (const auto& variant : variants)
    {
        ASSERT_TRUE (variant.isValid());

        // 25 widths by 19 heights, with and without editing: 950 arrangements for each variant.
        // The odd steps avoid testing round sizes only.
        for (int width = 920; width <= 5120; width += 175)
            for (int height = 392; height <= 2160; height += 97)
                for (const bool editing : { false, true })
                {
                    const auto geometry = arrange (variant, width, height, editing);
                    std::vector<Rect> parts;

                    for (const auto panel : allWorkspacePanels)
                    {
                        const bool wanted = variant.visible[panel] && (panel != keyboard || variant.keyboardExpanded);
                        // Stores the rectangle and checks it in one go: it must be non-empty
                        // exactly when the variant wants the panel.
                        ASSERT_EQ (! parts.emplace_back (rectOf (geometry, panel)).isEmpty(), wanted);
                    }

                    // The bars between panels join the same check, so a bar may not cover a panel
                    // either.
                    for (const auto& split : geometry.bars)
                        parts.push_back (split.bar);

                    ASSERT_TRUE (tile ({ width, height }, parts));
                }
    }
}

TEST (WorkspaceArrangement, AStudioKeepsItsFixedSizes)
{
    // The pieces add up with 6 pixel gaps. Down: the metronome ends at 44, the microphone starts
    // at 50. Across: 264 + 6 = 270 for the keyboard, 270 + 998 + 6 = 1274 for the inspector, and
    // 1274 + 326 = 1600.
    const auto studio = arrange (presetVariant (3, true), 1600, 900);
    EXPECT_EQ (rectOf (studio, metronome), Rect (0, 0, 1600, 44));
    EXPECT_EQ (rectOf (studio, microphone), Rect (0, 50, 264, 128));
    EXPECT_EQ (rectOf (studio, headphones), Rect (0, 452, 264, 128));
    EXPECT_EQ (rectOf (studio, keyboard), Rect (270, 727, 998, 173));
    EXPECT_EQ (rectOf (studio, inspector), Rect (1274, 50, 326, 850));

    // Editing changes the sizes: the metronome grows from 44 to 76, and the headphones reach the
    // bottom instead of ending at 580.
    const auto edited = arrange (presetVariant (3, true), 1600, 900, true);
    EXPECT_EQ (rectOf (edited, metronome).getHeight(), 76);
    EXPECT_EQ (rectOf (edited, headphones).getBottom(), 900);

    const auto rows = arrange (presetVariant (5, false), 1200, 700);
    EXPECT_EQ (rectOf (rows, headphones), Rect (0, 174, 224, 52));
    EXPECT_EQ (rectOf (rows, inspector), Rect (0, 232, 224, 468));
    EXPECT_EQ (rectOf (rows, keyboard), Rect (230, 606, 970, 94));
}

TEST (WorkspaceArrangement, MinimumSizesHoldUntilTheyCannotAndThenShrinkTogether)
{
    auto variant = defaultVariant (false);
    variant.visible = {};
    variant.visible[people] = variant.visible[microphone] = true; // At least 100 above at least 226.

    // The bar takes 6, leaving 1000, of which people gets its share of 58%. With 400 left, that
    // share would be 232 and leave the microphone 168, below its 226, so people gets 400 - 226 =
    // 174. With 163 left, half of the 326 that both need, each minimum is halved: 50 for people.
    EXPECT_EQ (rectOf (arrange (variant, 800, 1006), people).getHeight(), 580);
    EXPECT_EQ (rectOf (arrange (variant, 800, 406), people).getHeight(), 174);
    EXPECT_EQ (rectOf (arrange (variant, 800, 169), people).getHeight(), 50);
    EXPECT_EQ (arrange (variant, 800, 169).bars.at (0).path, std::vector { 1 });
    // A size without any area gives no placements at all, instead of negative rectangles.
    EXPECT_TRUE (arrange (variant, 0, -5).placements.empty());
}

TEST (WorkspaceArrangement, ACollapsedKeyboardKeepsItsHeaderAtTheBottom)
{
    auto variant = defaultVariant (false);
    variant.keyboardExpanded = false;

    const auto geometry = arrange (variant, 1440, 900);
    // The header is 32 high and ends at 900. The keys above it end at 862, 6 pixels short of its
    // top at 868.
    EXPECT_EQ (rectOf (geometry, keyboard), Rect (0, 868, 1440, 32));
    EXPECT_EQ (rectOf (geometry, keys).getBottom(), 862);
}

TEST (WorkspaceArrangement, StripsInspectorAndMetronomeFloatInASmallWindow)
{
    auto variant = presetVariant (4, false);
    variant.visible[metronome] = true;
    const Rect area (936, 515);

    const auto closed = WorkspaceLayout::arrange (variant, area, everyPanel, false, true, false);
    // People fills the whole area because nothing else takes space from it. The floating inspector
    // keeps 8 pixels from the edges: 515 - 2 · 8 = 499 high. The metronome, 530 wide, is centred:
    // (936 - 530) / 2 = 203.
    EXPECT_EQ (rectOf (closed, people), area);
    EXPECT_EQ (rectOf (closed, microphone), Rect());
    EXPECT_EQ (rectOf (closed, inspector), Rect (8, 8, 244, 499));
    EXPECT_EQ (closed.metronomeOverlay, Rect (203, 8, 530, 212));

    auto withoutInspector = everyPanel;
    withoutInspector[inspector] = false;
    // Now the last flag is set and the inspector is unavailable, and the headphones appear as a
    // floating strip, in the same column that the inspector had.
    const auto open = WorkspaceLayout::arrange (variant, area, withoutInspector, false, true, true);
    EXPECT_EQ (rectOf (open, headphones), Rect (8, 182, 244, 52));
    // Floating panels come after the others in the list, and with a single panel beneath them
    // there is nothing for a bar to divide.
    EXPECT_TRUE (open.placements.back().floating && open.bars.empty());

    // Centred over the people it would leave the workspace.
    EXPECT_EQ (arrange (variant, 600, 515).metronomeOverlay.getRight(), 592);
    EXPECT_TRUE (arrange (variant, 600, 515, true).metronomeOverlay.isEmpty());
}

TEST (PanelLayouts, SlotsNeverOverlapOrLeaveTheirPanel)
{
    for (int width = 224; width < 2400; ++width)
    {
        // Five flags give 32 combinations, one bit for each of the layout's switches.
        for (int flags = 0; flags < 32; ++flags)
        {
            const auto s = layoutChannelStrip (width, flags & 1, flags & 2, flags & 4, flags & 8, flags & 16);
            ASSERT_TRUE (tile ({ width, s.height }, { s.title, s.meter, s.gain, s.info, s.detail, s.plugins,
                                                      s.processing, s.mute, s.monitor, s.tuner }));
            // The second flag decides which of the two buttons is checked for a usable width.
            ASSERT_GE ((flags & 2 ? s.monitor : s.mute).getWidth(), 26);
        }

        for (const bool studio : { false, true })
        {
            const auto m = layoutMetronomePanel (width, studio);
            // Below a width of 320 the metronome is still laid out as if it had 320, so its slots
            // may pass the given width but not that minimum.
            ASSERT_TRUE (tile ({ std::max (width, 320), m.height },
                               { m.start, m.tempo, m.meter, m.pulse, m.apply, m.beats, m.clickMode, m.status,
                                 m.clickGain, m.autoGain, m.info, m.detail, m.clickCaption }));
            ASSERT_GE (std::min ({ m.beats.getWidth(), m.status.getWidth(), m.clickGain.getWidth() }), 60) << width;
        }
    }

    // The panel gets lower as it gets wider. 699 and 700 lie on either side of a switch between
    // arrangements: that one pixel takes the height from 184 to 98.
    for (const auto& [width, height] : { std::pair { 699, 184 }, { 700, 98 }, { 1000, 68 }, { 1800, 38 } })
        EXPECT_EQ (layoutMetronomePanel (width, false).height, height);
}
} // namespace corvane
