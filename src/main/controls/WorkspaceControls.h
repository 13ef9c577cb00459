#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace corvane
{

/** The controls that choose and edit the panel layout, and that show or hide parts of it. */
struct WorkspaceControls
{
    WorkspaceControls();

    /** The saved profiles have the ids 1 and up; the factory presets start here. */
    static constexpr int firstPresetId = 100;

    juce::ComboBox profileBox;
    juce::TextButton editButton, cancelButton;
    juce::TextButton layoutMenuButton, panelsMenuButton;
    juce::TextButton mixerToggle;

    /** Names the variant in use, compact or wide. Shown by the classic header only. */
    juce::Label layoutLabel;

    /** Short cuts of the studio layouts. The tempo button appears while the metronome plays. */
    juce::TextButton keysButton, processingButton, tempoButton;

    /** In the title rows of the microphone (0) and the instrument (1) panel. */
    std::array<juce::TextButton, 2> tunerButtons;
};

} // namespace corvane
