#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace corvane
{
/** The dockable panels. The values order the "visible" array of the stored layout. */
enum class WorkspacePanel
{
    people = 0,
    keyboard = 1,
    microphone = 2,
    instrument = 3,
    keys = 4,
    headphones = 5,
    metronome = 6,
    inspector = 7
};

inline constexpr std::array allWorkspacePanels { WorkspacePanel::people,     WorkspacePanel::keyboard,
                                                 WorkspacePanel::microphone, WorkspacePanel::instrument,
                                                 WorkspacePanel::keys,       WorkspacePanel::headphones,
                                                 WorkspacePanel::metronome,  WorkspacePanel::inspector };

/** False for a number that was cast to the type but names no panel. */
constexpr bool isKnownPanel (WorkspacePanel panel) noexcept
{
    return panel >= WorkspacePanel::people && panel <= WorkspacePanel::inspector;
}

/** Whether this is one of the mixer's four channel strips. */
constexpr bool isStripPanel (WorkspacePanel panel) noexcept
{
    return panel >= WorkspacePanel::microphone && panel <= WorkspacePanel::headphones;
}

/** One value for each panel. */
template <typename Value>
struct PerPanel
{
    std::array<Value, allWorkspacePanels.size()> values {};

    static constexpr PerPanel filledWith (const Value& value)
    {
        PerPanel result;
        result.values.fill (value);
        return result;
    }

    constexpr Value& operator[] (WorkspacePanel panel) { return values[static_cast<std::size_t> (panel)]; }
    constexpr const Value& operator[] (WorkspacePanel panel) const { return values[static_cast<std::size_t> (panel)]; }

    bool operator== (const PerPanel&) const = default;
};

using PanelSet = PerPanel<bool>;

/** The name on tabs and in menus. */
juce::String panelTitle (WorkspacePanel);

/** The token that stands for a panel in the stored layout, and the panel of a token. */
juce::String panelIdentifier (WorkspacePanel);
std::optional<WorkspacePanel> panelFromName (const juce::String& identifier);
} // namespace corvane
