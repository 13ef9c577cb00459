#pragma once

#include "ui/workspace/WorkspacePanel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane
{
using WorkspaceRect = juce::Rectangle<int>;

/** Where everything of a variant goes, in the workspace's own pixels: the result of `WorkspaceLayout::arrange`. */
struct WorkspaceGeometry
{
    static constexpr int barThickness = 6;

    /** A shown panel or tab group. */
    struct Placement
    {
        WorkspaceRect rect;
        std::vector<WorkspacePanel> panels; ///< The visible ones, in tab order.
        WorkspacePanel active = WorkspacePanel::people;
        bool floating = false; ///< Part of the strip column that floats above the other panels.
    };

    /** The draggable bar of a split. */
    struct SplitBar
    {
        WorkspaceRect bar;
        WorkspaceRect area; ///< Of the whole split.
        bool vertical = false;
        std::vector<int> path; ///< Child indexes from the root, as `WorkspaceLayout::setRatio` takes them.
    };

    std::vector<Placement> placements;
    std::vector<SplitBar> bars;
    WorkspaceRect metronomeOverlay; ///< Empty unless the metronome floats.
};
} // namespace corvane
