#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

/** Deals out a row from both ends, with a gap after each piece. A width is a maximum: in a row that is too short,
    what comes last gets less. */
class ControlRow
{
public:
    ControlRow (juce::Rectangle<int> bounds, int gapBetween) noexcept : area (bounds), gap (gapBetween) {}

    void addLeft (juce::Component& control, int width)
    {
        control.setBounds (area.removeFromLeft (width));
        area.removeFromLeft (gap);
    }

    void addRight (juce::Component& control, int width)
    {
        control.setBounds (area.removeFromRight (width));
        area.removeFromRight (gap);
    }

    juce::Rectangle<int> rest() const noexcept { return area; }

private:
    juce::Rectangle<int> area;
    int gap;
};

} // namespace corvane
