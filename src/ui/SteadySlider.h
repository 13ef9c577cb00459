#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** A slider that moves only when it is meant to. Every slider of the program is one. Message thread only.

    Sliders sit in panels that scroll, and a wheel turned to scroll would move each one that passes under the
    pointer. So the wheel goes on to the panel unless the slider has the keyboard focus, which a click or Tab gives
    it. Text typed into its value box that is no number leaves the value as it was. */
class SteadySlider : public juce::Slider
{
public:
    SteadySlider();

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    double getValueFromText (const juce::String&) override;
};
} // namespace corvane
