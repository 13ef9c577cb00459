/*
 * Turns panels into tab titles and storage tokens, and tokens back into panels, all from one
 * table. Both directions read the same rows, so the token written for a panel leads back to it.
 */
#include "ui/workspace/WorkspacePanel.h"

#include "core/Text.h"

namespace corvane
{
namespace
{
struct PanelNames
{
    const char* identifier;
    const char* title;
};

// Rows must follow the enum's values, as `operator[]` uses the value as the index. A row out of
// place would give a panel another's title and token.
constexpr PerPanel<PanelNames> panelNames { { { { "people", "Участники" },
                                                { "keyboard", "Клавиатура" },
                                                { "microphone", "Микрофон" },
                                                { "instrument", "Гитара / инструмент" },
                                                { "keys", "Клавиши · MIDI-звук" },
                                                { "headphones", "Мои наушники" },
                                                { "metronome", "Метроном" },
                                                { "inspector", "Настройки / обработка" } } } };
} // namespace

juce::String panelTitle (WorkspacePanel panel)
{
    return isKnownPanel (panel) ? utf8 (panelNames[panel].title) : juce::String();
}

juce::String panelIdentifier (WorkspacePanel panel)
{
    return isKnownPanel (panel) ? panelNames[panel].identifier : "";
}

// The match is exact, including case; an unknown token yields nothing.
std::optional<WorkspacePanel> panelFromName (const juce::String& identifier)
{
    for (const auto panel : allWorkspacePanels)
        if (identifier == panelNames[panel].identifier)
            return panel;

    return std::nullopt;
}
} // namespace corvane
