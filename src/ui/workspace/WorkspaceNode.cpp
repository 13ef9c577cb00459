#include "ui/workspace/WorkspaceNode.h"

#include <algorithm>
#include <utility>

namespace corvane
{
namespace
{
using Kind = WorkspaceNode::Kind;

auto findChildWith (WorkspaceNode& node, WorkspacePanel panel)
{
    return std::ranges::find_if (node.children, [panel] (const auto& child) { return child.contains (panel); });
}

bool hasValidShape (const WorkspaceNode& node)
{
    const auto& children = node.children;

    switch (node.kind)
    {
        case Kind::panel: return children.empty() && isKnownPanel (node.panel);

        case Kind::split:
            return children.size() == 2 && node.ratio >= WorkspaceNode::minRatio
                   && node.ratio <= WorkspaceNode::maxRatio && node.dock >= -WorkspaceNode::maxDockPixels
                   && node.dock <= WorkspaceNode::maxDockPixels;

        case Kind::tabs:
            return children.size() >= 2 && children.size() <= allWorkspacePanels.size() && node.contains (node.active)
                   && std::ranges::all_of (children, [] (const auto& child) { return child.kind == Kind::panel; });
    }

    return false;
}

void addTab (WorkspaceNode& place, WorkspaceNode tab)
{
    if (place.kind == Kind::panel)
        place = { .kind = Kind::tabs, .children = { place } };

    place.active = tab.panel;
    place.children.push_back (std::move (tab));
}
} // namespace

bool WorkspaceNode::isLeaf (WorkspacePanel wanted) const noexcept
{
    return kind == Kind::panel && panel == wanted;
}

bool WorkspaceNode::contains (WorkspacePanel wanted) const noexcept
{
    return isLeaf (wanted)
           || std::ranges::any_of (children, [wanted] (const auto& child) { return child.contains (wanted); });
}

bool WorkspaceNode::isValid (PanelSet& seen, int depth) const
{
    if (depth > maxDepth || ! hasValidShape (*this))
        return false;

    if (kind == Kind::panel)
        return ! std::exchange (seen[panel], true);

    return std::ranges::all_of (children, [&] (const auto& child) { return child.isValid (seen, depth + 1); });
}

WorkspaceNode makePanelNode (WorkspacePanel panel)
{
    return { .panel = panel };
}

WorkspaceNode makeSplitNode (bool vertical, double ratio, WorkspaceNode first, WorkspaceNode second)
{
    WorkspaceNode split { .kind = Kind::split, .vertical = vertical, .ratio = ratio };
    split.children.push_back (std::move (first));
    split.children.push_back (std::move (second));
    return split;
}

WorkspaceNode makeDockedSplit (bool vertical, int dock, WorkspaceNode first, WorkspaceNode second)
{
    auto split = makeSplitNode (vertical, dock > 0 ? 0.22 : 0.78, std::move (first), std::move (second));
    split.dock = dock;
    return split;
}

bool removePanel (WorkspaceNode& node, WorkspacePanel panel)
{
    const auto child = findChildWith (node, panel);

    if (child == node.children.end())
        return false;

    if (child->kind == Kind::panel)
        node.children.erase (child);
    else
        removePanel (*child, panel);

    if (node.children.size() == 1)
    {
        auto survivor = std::move (node.children.front()); // Assigning it directly would free it half-way.
        node = std::move (survivor);
    }
    else if (node.kind == Kind::tabs && ! node.contains (node.active))
    {
        node.active = node.children.front().panel;
    }

    return true;
}

bool insertPanel (WorkspaceNode& node, WorkspacePanel target, WorkspaceNode panelNode, WorkspaceZone zone)
{
    if (! node.contains (target))
        return false;

    if (node.kind == Kind::split)
        return insertPanel (*findChildWith (node, target), target, std::move (panelNode), zone);

    const bool vertical = zone == WorkspaceZone::top || zone == WorkspaceZone::bottom;

    if (zone == WorkspaceZone::tabs)
        addTab (node, std::move (panelNode));
    else if (zone == WorkspaceZone::left || zone == WorkspaceZone::top)
        node = makeSplitNode (vertical, 0.5, std::move (panelNode), std::move (node));
    else
        node = makeSplitNode (vertical, 0.5, std::move (node), std::move (panelNode));

    return true;
}
} // namespace corvane
