#pragma once

#include "main/controls/ImmediateComboBox.h"
#include "ui/SteadySlider.h"

namespace corvane
{

/** How the click sounds for this user alone. The values are the ids of the click mode box. */
enum class ClickMode
{
    audible = 1,
    mutedForThisRun = 2,
    off = 3
};

/** The metronome panel, apart from the click's gain, which is a strip of the mixer. */
struct MetronomeControls
{
    MetronomeControls();

    /** The last item of the click mode box: an action, never the selection. */
    static constexpr int rhythmCheckId = 4;

    juce::TextButton metronomeButton, applyMetronomeButton;
    SteadySlider tempoSlider;

    /** Ids 1 to 4 are 2/4, 3/4, 4/4 and 6/8. */
    juce::ComboBox meterBox;

    /** The ids are the engine's pulse values; there is no 5. */
    juce::ComboBox pulseBox;

    ImmediateComboBox clickModeBox;
    juce::Label metronomeStatusLabel;
};

} // namespace corvane
