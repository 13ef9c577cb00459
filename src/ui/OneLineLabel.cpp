#include "ui/OneLineLabel.h"

namespace corvane
{
namespace
{
// Beyond this the letters of a condensed typeface run into each other.
constexpr float mostSqueezed = 0.75f;
} // namespace

void OneLineLabel::paint (juce::Graphics& g)
{
    auto& look = getLookAndFeel();
    g.setFont (look.getLabelFont (*this));
    g.setColour (findColour (textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (getText(), look.getLabelBorderSize (*this).subtractedFrom (getLocalBounds()),
                      getJustificationType(), 1, mostSqueezed);
}
} // namespace corvane
