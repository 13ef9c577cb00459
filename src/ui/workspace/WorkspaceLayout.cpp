#include "ui/workspace/WorkspaceLayout.h"

#include "core/Text.h"

#include <algorithm>

namespace corvane
{
namespace
{
void bringTabToFront (WorkspaceNode& node, WorkspacePanel panel)
{
    if (node.kind == WorkspaceNode::Kind::tabs && node.contains (panel))
        node.active = panel;

    for (auto& child : node.children)
        bringTabToFront (child, panel);
}

WorkspaceNode* findSplit (WorkspaceNode& root, const std::vector<int>& path)
{
    auto* node = &root;

    for (const int index : path)
    {
        if (! juce::isPositiveAndBelow (index, node->children.size()))
            return nullptr;

        node = &node->children[(std::size_t) index];
    }

    return node->kind == WorkspaceNode::Kind::split ? node : nullptr;
}
} // namespace

WorkspaceLayout::WorkspaceLayout() : profiles { { utf8 ("Мой урок"), defaultVariant (false), defaultVariant (true) } }
{
}

WorkspaceVariant& WorkspaceLayout::variant (bool wide)
{
    auto& profile = profiles[(std::size_t) selected];
    return wide ? profile.wide : profile.compact;
}

const WorkspaceVariant& WorkspaceLayout::variant (bool wide) const
{
    const auto& profile = profiles[(std::size_t) selected];
    return wide ? profile.wide : profile.compact;
}

void WorkspaceLayout::activate (bool wide, WorkspacePanel panel)
{
    if (! isKnownPanel (panel))
        return;

    auto& edited = variant (wide);
    edited.visible[panel] = true;
    edited.mixerVisible |= isStripPanel (panel);
    bringTabToFront (edited.root, panel);
}

bool WorkspaceLayout::move (bool wide, WorkspacePanel panel, WorkspacePanel target, WorkspaceZone zone)
{
    if (panel == target || zone < WorkspaceZone::left || zone > WorkspaceZone::tabs)
        return false;

    auto edited = variant (wide);

    if (! removePanel (edited.root, panel) || ! insertPanel (edited.root, target, makePanelNode (panel), zone)
        || ! edited.isValid())
        return false;

    variant (wide) = std::move (edited);
    activate (wide, target);
    activate (wide, panel);
    return true;
}

bool WorkspaceLayout::setRatio (bool wide, const std::vector<int>& path, double ratio)
{
    auto& edited = variant (wide);
    auto* split = findSplit (edited.root, path);

    if (split == nullptr || ! (ratio >= WorkspaceNode::minRatio && ratio <= WorkspaceNode::maxRatio))
        return false;

    const auto isMetronome = [] (const WorkspaceNode& child) { return child.isLeaf (WorkspacePanel::metronome); };

    if (split->vertical && std::ranges::any_of (split->children, isMetronome))
        edited.metronomeAutoHeight = false;

    split->ratio = ratio;
    split->dock = 0;
    return true;
}

void WorkspaceLayout::resetVariant (bool wide)
{
    auto& old = variant (wide);
    auto fresh = old.studio ? studioVariant (wide, old.airCompact, old.windowsStudio) : defaultVariant (wide);

    // The keyboard is all that tells the presets of a compact studio apart.
    if (fresh.isCompactStudio())
        fresh.keyboardExpanded = old.keyboardExpanded;

    old = std::move (fresh);
}

bool WorkspaceLayout::saveAs (const juce::String& name)
{
    return append ({ name, variant (false), variant (true) });
}

bool WorkspaceLayout::addPreset (int preset)
{
    const auto plainName = presetName (preset);

    if (plainName.isEmpty())
        return false;

    auto name = plainName;

    for (int number = 2; hasProfile (name); ++number)
        name = plainName + " (" + juce::String (number) + ")";

    return append ({ name, presetVariant (preset, false), presetVariant (preset, true) });
}

bool WorkspaceLayout::append (WorkspaceProfile profile)
{
    auto& name = profile.name;
    name = name.trim();

    if (profiles.size() >= maxProfiles || name.isEmpty() || name.length() > maxNameLength
        || name.containsAnyOf ("\r\n\t") || hasProfile (name))
        return false;

    selected = (int) profiles.size();
    profiles.push_back (std::move (profile));
    return true;
}

bool WorkspaceLayout::hasProfile (const juce::String& name) const
{
    return std::ranges::any_of (profiles, [&] (const auto& profile) { return profile.name == name; });
}
} // namespace corvane
