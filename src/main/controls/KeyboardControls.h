#pragma once

#include "main/controls/ImmediateComboBox.h"

namespace corvane
{

/** Of the line under the piano that explains its colours. */
inline constexpr int keyColoursHeight = 18;

/** What surrounds the on-screen piano in the keyboard panel. */
struct KeyboardControls
{
    KeyboardControls();

    /** In the panel's title row: folds the keyboard away. */
    juce::TextButton keyboardToggle;

    /** Whose keys are drawn beside the user's own. */
    ImmediateComboBox partnerBox;
    juce::ToggleButton followToggle;

    /** Names the notes, intervals and chords being held. */
    juce::Label keysLegendLabel;

    juce::TextButton resetNotesButton;
};

} // namespace corvane
