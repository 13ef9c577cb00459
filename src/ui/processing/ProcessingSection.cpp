/*
 * Supplies the processing page's labels and sliders in one style, and a layout that stacks
 * controls from top to bottom. Each row moves a shared position down, so the order of calls is the
 * order on the page.
 */
#include "ui/processing/ProcessingSection.h"

#include "core/Text.h"
#include "ui/Palette.h"

#include <algorithm>

namespace corvane
{
ProcessingLabel::ProcessingLabel (const char* utf8Text) : Label ({}, utf8 (utf8Text))
{
    setFont (13.0f);
    setColour (textColourId, Palette::mutedText);
    setBorderSize ({ 0, 2, 0, 0 });
    // Keeps JUCE from squeezing long text horizontally to make it fit.
    setMinimumHorizontalScale (1.0f);
}

void ProcessingLabel::show (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
}

void ProcessingLabel::show (const ProcessingReadout::Line& line)
{
    show (line.text);
    setColour (textColourId, line.colour);
}

ProcessingSlider::ProcessingSlider (const char* title, double minimum, double maximum, double step, const char* suffix)
{
    setTitle (utf8 (title));
    setTextBoxStyle (TextBoxRight, false, 106, 26);
    setRange (minimum, maximum, step);
    setTextValueSuffix (utf8 (suffix));
}

ProcessingRows::ProcessingRows (juce::Component& parent, int top) : page (parent), y (top) {}

void ProcessingRows::add (juce::Component& control, int height, int gapBelow, bool shown)
{
    page.addChildComponent (control);
    control.setVisible (shown);

    // A hidden control takes no height, so the next row moves up into its place.
    if (shown)
        reserve (control, height, gapBelow);
}

void ProcessingRows::reserve (juce::Component& control, int height, int gapBelow)
{
    page.addChildComponent (control);
    // The lower limit of 1 covers a page that has no width yet.
    control.setBounds (margin, y, std::max (page.getWidth() - 2 * margin, 1), height);
    // From 12, a height of 20 and a gap of 4 put the next row at 36.
    y += height + gapBelow;
}
} // namespace corvane
