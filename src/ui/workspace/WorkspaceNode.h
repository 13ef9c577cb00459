#pragma once

#include "ui/workspace/WorkspacePanel.h"

#include <vector>

namespace corvane
{
/** Where a moved panel goes, relative to its target. */
enum class WorkspaceZone
{
    left = 0,
    right = 1,
    top = 2,
    bottom = 3,
    tabs = 4
};

/** A tree of splits and tab groups whose leaves are panels. A plain value. */
struct WorkspaceNode
{
    enum class Kind
    {
        panel, ///< A leaf.
        split, ///< Two children, side by side or one above the other.
        tabs   ///< Two to eight leaves, shown one at a time.
    };

    static constexpr int maxDepth = 16;
    static constexpr double minRatio = 0.05;
    static constexpr double maxRatio = 0.95;
    static constexpr int maxDockPixels = 1200;

    Kind kind = Kind::panel;
    WorkspacePanel panel = WorkspacePanel::people;  ///< Of a leaf.
    WorkspacePanel active = WorkspacePanel::people; ///< Of a tab group: the tab in front.
    bool vertical = false;                          ///< Of a split: the first child is above the second.
    double ratio = 0.5;                             ///< Of a split: the first child's share.
    /** Of a split, in place of the ratio: the first child's extent in pixels or, when negative, the second's. */
    int dock = 0;
    std::vector<WorkspaceNode> children {};

    /** Whether this is the leaf of that panel. */
    bool isLeaf (WorkspacePanel) const noexcept;
    bool contains (WorkspacePanel) const noexcept;

    /** Checks the shape and ranges of this subtree, adding its panels to `seen`; none may be there already. */
    bool isValid (PanelSet& seen, int depth) const;

    bool operator== (const WorkspaceNode&) const = default;
};

WorkspaceNode makePanelNode (WorkspacePanel);
WorkspaceNode makeSplitNode (bool vertical, double ratio, WorkspaceNode first, WorkspaceNode second);
WorkspaceNode makeDockedSplit (bool vertical, int dock, WorkspaceNode first, WorkspaceNode second);

/** Takes a panel out of the tree; a container left with one child gives way to it. False when it is not there. */
bool removePanel (WorkspaceNode&, WorkspacePanel);

/** Puts a leaf beside the target, or beside its whole tab group, or into it. False when the target is not there. */
bool insertPanel (WorkspaceNode&, WorkspacePanel target, WorkspaceNode panelNode, WorkspaceZone);
} // namespace corvane
