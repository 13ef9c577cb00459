/*
 * Turns a workspace tree, an area and the display modes into the rectangles of the panels, split
 * bars and overlays. `arrange` first sorts the panels into docked, floating and hidden, then has a
 * `Placer` walk the tree for the docked ones. The same tree is walked again with another
 * visibility set for the floating column, and the metronome overlay is placed last because it
 * looks for the people among the finished placements. Minimum sizes come from the same layout
 * functions that later position the controls.
 */
#include "ui/workspace/PanelLayouts.h"
#include "ui/workspace/WorkspaceLayout.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
using enum WorkspacePanel;
using Kind = WorkspaceNode::Kind;

constexpr int barThickness = WorkspaceGeometry::barThickness;
constexpr int collapsedKeyboardHeight = 32;
constexpr int stripRowHeight = 52;
// What a host adds around its canvas, so these must follow `WorkspaceView::Host`: its insets take
// 8 across and 4 down, and a normal header takes another 32. The 28 of the floating metronome are
// a header of 24 and the same 4.
constexpr int hostChromeWidth = 8, hostChromeHeight = 36, headerlessChromeHeight = 4;
constexpr int floatMargin = 8;
constexpr int floatingColumnWidth = 244;
constexpr int floatingMetronomeWidth = 530, floatingMetronomeChromeHeight = 28;

struct Size
{
    int width = 0, height = 0;

    int along (bool vertical) const { return vertical ? height : width; }
};

/** One pass over a tree: places the panels of one visibility set. */
class Placer
{
public:
    // The variant and the visibility set are held by reference, so both must outlive the placer.
    Placer (const WorkspaceVariant& variantToPlace, const PanelSet& panelsToShow, bool isEditing)
        : variant (variantToPlace), shown (panelsToShow), editing (isEditing)
    {
    }

    // Gives its geometry away, which is why it can be called only on an expiring placer. Anything
    // else wanted from the placer, such as `minimumSize`, has to be asked first.
    WorkspaceGeometry place (WorkspaceRect area) &&
    {
        placeNode (variant.root, area);
        return std::move (geometry);
    }

    // Hidden panels count as nothing. Children of a split add up along its direction and take the
    // larger size across it; tabs take the larger in both. Two shown panels of 140 by 100 side by
    // side need 286 by 100, the bar included.
    Size minimumSize (const WorkspaceNode& node) const
    {
        if (node.kind == Kind::panel)
            return shown[node.panel] ? minimumPanelSize (node.panel) : Size {};

        Size total;

        for (const auto& child : node.children)
        {
            const auto size = minimumSize (child);

            // Zero width is the mark of a subtree with nothing shown, as every shown panel has a
            // positive minimum width. Skipping it here also keeps a bar from being counted for it.
            if (size.width == 0)
                continue;

            const int gap = total.width > 0 ? barThickness : 0;
            const bool stacks = node.kind == Kind::split && node.vertical;
            const bool linesUp = node.kind == Kind::split && ! node.vertical;
            total = { linesUp ? total.width + gap + size.width : std::max (total.width, size.width),
                      stacks ? total.height + gap + size.height : std::max (total.height, size.height) };
        }

        return total;
    }

private:
    bool isVisible (const WorkspaceNode& node) const
    {
        if (node.kind == Kind::panel)
            return shown[node.panel];

        return std::ranges::any_of (node.children, [this] (const auto& child) { return isVisible (child); });
    }

    /** A studio drops the metronome's header, and keeps its strips at their natural height, except while edited. */
    bool isFinishedStudio() const { return variant.studio && ! editing; }

    Size minimumPanelSize (WorkspacePanel panel) const
    {
        // The height is a strip row of 26 in a host with a 22 pixel header and 4 pixels of inset.
        if (variant.isCompactStudio() && isStripPanel (panel))
            return { 180, stripRowHeight };

        if (variant.isCompactStudio() && panel == keyboard)
            return { 300, 94 };

        if (panel == metronome)
            return { 140, isFinishedStudio() ? 44 : 54 };

        if (! isStripPanel (panel))
            return { 140, 100 };

        // Only the height is used, and it does not depend on the width passed. The compact studio
        // flag can be false because that case has returned above.
        const auto strip = layoutChannelStrip (224, variant.compactMixer, panel == headphones,
                                               variant.stripHoldsTuner (panel, shown[people]), variant.studio, false);
        return { 140, strip.height + hostChromeHeight };
    }

    void placeNode (const WorkspaceNode& node, WorkspaceRect rect)
    {
        // Guarantees the methods below a node with something shown, which `placeGroup` relies on.
        // A subtree whose rectangle is empty gets no placement at all.
        if (rect.isEmpty() || ! isVisible (node))
            return;

        if (node.kind != Kind::split)
            placeGroup (node, rect);
        else if (! isVisible (node.children[0]))
            placeChild (node, 1, rect);
        else if (! isVisible (node.children[1]))
            placeChild (node, 0, rect);
        else
            placeSplit (node, rect);
    }

    void placeChild (const WorkspaceNode& split, int index, WorkspaceRect rect)
    {
        // `path` must be restored on the way out, since it names the split being worked on
        // whenever a bar is recorded.
        path.push_back (index);
        placeNode (split.children[(std::size_t) index], rect);
        path.pop_back();
    }

    void placeGroup (const WorkspaceNode& node, WorkspaceRect rect)
    {
        std::vector<WorkspacePanel> panels;

        if (node.kind == Kind::panel)
            panels.push_back (node.panel);

        for (const auto& tab : node.children)
            if (shown[tab.panel])
                panels.push_back (tab.panel);

        // The chosen tab may be hidden in this pass, and then the first shown one stands in for
        // it.
        const auto active = node.kind == Kind::tabs && shown[node.active] ? node.active : panels.front();

        // Such a strip stays one row high even if its split grants more; the space below remains
        // bare.
        if (variant.isCompactStudio() && ! editing && panels.size() == 1 && isStripPanel (active))
            rect = rect.removeFromTop (stripRowHeight);

        geometry.placements.push_back ({ rect, std::move (panels), active });
    }

    void placeSplit (const WorkspaceNode& node, WorkspaceRect rect)
    {
        const int extent = node.vertical ? rect.getHeight() : rect.getWidth();
        // The bar gives way before the children do: an extent of 5 leaves it 3 pixels, and an
        // extent of 2 or less leaves none.
        const int thickness = std::clamp (extent - 2, 0, barThickness);

        // `take` cuts from the front of `second`, so the first child and then the bar must be
        // taken in this order. What is left is the second child's area.
        auto second = rect;
        const auto take = [&] (int pixels)
        { return node.vertical ? second.removeFromTop (pixels) : second.removeFromLeft (pixels); };

        auto first = take (firstExtent (node, rect.getWidth(), extent - thickness));
        geometry.bars.push_back ({ take (thickness), rect, node.vertical, path });

        // Trimmed only after the bar is recorded, so the bar and the split's area keep their full
        // height.
        if (isStripColumn (node))
            first = first.removeFromTop (minimumSize (node.children[0]).height);

        placeChild (node, 0, first);
        placeChild (node, 1, second);
    }

    int firstExtent (const WorkspaceNode& split, int width, int available) const
    {
        const int firstMinimum = minimumSize (split.children[0]).along (split.vertical);
        const int secondMinimum = minimumSize (split.children[1]).along (split.vertical);

        // With too little room for both minimums they shrink in proportion: minimums of 140 and
        // 300 in 220 pixels give 70 and 150. Handling this first also keeps the bounds of the
        // clamp below in order.
        if (firstMinimum + secondMinimum > available)
            return (int) std::lround ((double) available * firstMinimum / (firstMinimum + secondMinimum));

        return std::clamp (wantedExtent (split, width, available), firstMinimum, available - secondMinimum);
    }

    // An automatic metronome height wins over a docked size, and that over the ratio. The result
    // may be out of bounds, as `firstExtent` clamps it.
    int wantedExtent (const WorkspaceNode& split, int width, int available) const
    {
        if (split.vertical && variant.metronomeAutoHeight)
        {
            const int height = layoutMetronomePanel (width - hostChromeWidth, variant.studio).height
                               + (isFinishedStudio() ? headerlessChromeHeight : hostChromeHeight);

            // Only a metronome that is a direct child of the split is fitted; one inside a tab
            // group or a deeper split leaves this split to its dock or ratio.
            if (split.children[0].isLeaf (metronome))
                return height;

            if (split.children[1].isLeaf (metronome))
                return available - height;
        }

        // A positive dock fixes the first child and a negative one the second: -244 of 1000
        // available pixels gives the first 756.
        if (split.dock != 0)
            return split.dock > 0 ? split.dock : available + split.dock;

        return (int) std::lround (available * split.ratio);
    }

    /** Whether the first child is a docked column of nothing but strips. */
    bool isStripColumn (const WorkspaceNode& split) const
    {
        const auto& first = split.children[0];
        const auto isIntruder = [&] (WorkspacePanel panel) { return ! isStripPanel (panel) && first.contains (panel); };

        // The intruder test ignores visibility, so a hidden panel of another kind in the column
        // also rules out the trimming.
        return isFinishedStudio() && ! split.vertical && split.dock > 0 && first.contains (headphones)
               && std::ranges::none_of (allWorkspacePanels, isIntruder);
    }

    const WorkspaceVariant& variant;
    const PanelSet& shown;
    const bool editing;
    std::vector<int> path;
    WorkspaceGeometry geometry;
};

// The metronome must be the first child of the root split itself; anywhere else in the tree it
// stays docked.
bool canFloatMetronome (const WorkspaceVariant& variant)
{
    return variant.isCompactStudio() && variant.metronomeAutoHeight && variant.root.kind == Kind::split
           && variant.root.children.front().isLeaf (metronome);
}

void addFloatingColumn (WorkspaceGeometry& geometry, const WorkspaceVariant& variant, const PanelSet& floating,
                        WorkspaceRect room)
{
    Placer placer (variant, floating, false);
    auto column = room.removeFromLeft (floatingColumnWidth);

    // Without the inspector the column is only as high as its strips need, leaving the panels
    // beneath uncovered. With no floating panel at all that height is zero and nothing gets
    // placed.
    if (! floating[inspector])
        column = column.removeFromTop (placer.minimumSize (variant.root).height);

    // Binding to a member of the returned geometry keeps the whole temporary alive during the
    // loop. Its bars are dropped, so the floating column has no dividers.
    for (auto& placement : std::move (placer).place (column).placements)
    {
        placement.floating = true;
        geometry.placements.push_back (std::move (placement));
    }
}

/** At the top of the workspace, centred over the people as far as the room allows. */
WorkspaceRect placeFloatingMetronome (const WorkspaceGeometry& geometry, WorkspaceRect area, bool studio)
{
    const auto room = area.reduced (floatMargin);
    const int width = std::min (room.getWidth(), floatingMetronomeWidth);
    const int height = layoutMetronomePanel (width - hostChromeWidth, studio).height + floatingMetronomeChromeHeight;

    // Matches only while the people are the front tab; otherwise the overlay is centred over the
    // whole area.
    const auto stage = std::ranges::find (geometry.placements, people, &WorkspaceGeometry::Placement::active);
    const auto below = stage != geometry.placements.end() ? stage->rect : area;
    // With people from 300 to 1200 in an area 1200 wide, a width of 530 starts at 485. The bounds
    // cannot cross, because the width was limited to the room.
    const int x = std::clamp (below.getX() + (below.getWidth() - width) / 2, room.getX(), room.getRight() - width);

    return { x, room.getY(), width, std::min (room.getHeight(), height) };
}
} // namespace

WorkspaceGeometry WorkspaceLayout::arrange (const WorkspaceVariant& variant, WorkspaceRect area, PanelSet allowed,
                                            bool editing, bool stripOverlay, bool overlayOpen)
{
    const bool columnFloats = stripOverlay && variant.windowsStudio && ! editing;
    PanelSet shown, floating;

    for (const auto panel : allWorkspacePanels)
    {
        const bool wanted = allowed[panel] && variant.visible[panel];
        const bool strip = isStripPanel (panel);
        // A panel is never both floating and shown. While the column floats, the inspector is
        // always in it if wanted, but strips join only when the overlay is open and are otherwise
        // in neither set.
        floating[panel] = wanted && columnFloats && (strip ? overlayOpen : panel == inspector);
        shown[panel] = wanted && ! floating[panel] && ! (strip && (columnFloats || ! variant.mixerVisible));
    }

    // Both flags need `shown` as the loop left it, so they are worked out before the two bits are
    // changed below.
    const bool metronomeFloats = shown[metronome] && ! editing && canFloatMetronome (variant);
    const bool keyboardCollapses = shown[keyboard] && ! variant.keyboardExpanded && ! variant.studio;
    shown[metronome] &= ! metronomeFloats;
    // A keyboard that is not expanded leaves the tree in every mode; outside a studio it returns
    // as a collapsed row at the bottom.
    shown[keyboard] &= variant.keyboardExpanded;

    // A negative size would upset the clamps further on, which expect extents of zero or more.
    area.setSize (std::max (area.getWidth(), 0), std::max (area.getHeight(), 0));
    // The row and its gap come off the area before anything else is placed, so the tree and both
    // overlays stay above the collapsed keyboard.
    const auto keyboardRow = area.removeFromBottom (keyboardCollapses ? collapsedKeyboardHeight : 0);
    area.removeFromBottom (keyboardCollapses ? barThickness : 0);

    auto geometry = Placer (variant, shown, editing).place (area);

    if (keyboardCollapses)
        geometry.placements.insert (geometry.placements.begin(), { keyboardRow, { keyboard }, keyboard });

    const auto floatingRoom = area.reduced (floatMargin);

    // Appended after the docked placements, so the floating ones come last in the list.
    if (columnFloats && ! floatingRoom.isEmpty())
        addFloatingColumn (geometry, variant, floating, floatingRoom);

    if (metronomeFloats && ! floatingRoom.isEmpty())
        geometry.metronomeOverlay = placeFloatingMetronome (geometry, area, variant.studio);

    return geometry;
}
} // namespace corvane
