#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** A label that keeps its text to one line, however tall its box: squeezed a little, then cut with an ellipsis.
    For a short status beside other controls, where a second line would be too small to read. Message thread only.

    While the text is cut, its tooltip begins with the whole text, followed by the tooltip that it was given. */
class OneLineLabel : public juce::Label
{
public:
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    juce::Rectangle<int> textArea();
};
} // namespace corvane
