#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

/** A combo box for a selection that a timer keeps rewriting. A plain box reports a choice one message later, and
    a tick that falls in between puts the old selection back, so the choice is lost. This one reports it at once. */
class ImmediateComboBox final : public juce::ComboBox
{
public:
    void showPopup() override;
};

} // namespace corvane
