#include "ui/OneLineLabel.h"

namespace corvane
{
namespace
{
// Beyond this the letters of a condensed typeface run into each other.
constexpr float mostSqueezed = 0.75f;
} // namespace

juce::Rectangle<int> OneLineLabel::textArea()
{
    return getLookAndFeel().getLabelBorderSize (*this).subtractedFrom (getLocalBounds());
}

void OneLineLabel::paint (juce::Graphics& g)
{
    g.setFont (getLookAndFeel().getLabelFont (*this));
    g.setColour (findColour (textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (getText(), textArea(), getJustificationType(), 1, mostSqueezed);
}

juce::String OneLineLabel::getTooltip()
{
    const auto given = Label::getTooltip();
    const auto text = getText().trim();

    // Squeezed as far as it goes, it still would not fit: the ellipsis takes the end.
    const bool cut = getLookAndFeel().getLabelFont (*this).getStringWidthFloat (text) * mostSqueezed
                     >= float (textArea().getWidth());

    if (text.isEmpty() || ! cut)
        return given;

    return given.isEmpty() ? text : text + "\n" + given;
}
} // namespace corvane
