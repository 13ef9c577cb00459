#pragma once

#include "ui/SteadySlider.h"
#include "ui/processing/ProcessingReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the sections of the processing panel share.
namespace corvane
{
/** A line or paragraph of small muted text, wrapped and never squeezed. */
struct ProcessingLabel : juce::Label
{
    explicit ProcessingLabel (const char* utf8Text = "");

    void show (const juce::String& text);
    void show (const ProcessingReadout::Line&);
};

/** A slider with an editable value at its right. The texts are UTF-8. */
struct ProcessingSlider : SteadySlider
{
    ProcessingSlider (const char* title, double minimum, double maximum, double step, const char* suffix);
};

/** Stacks full-width rows from the top of a page. */
class ProcessingRows
{
public:
    static constexpr int margin = 14;

    ProcessingRows (juce::Component& page, int top);

    /** Makes a control the page's child and gives it the next row, or hides it when it is not to be `shown`. */
    void add (juce::Component&, int height, int gapBelow = 4, bool shown = true);

    /** As `add`, for a control whose visibility is decided elsewhere. */
    void reserve (juce::Component&, int height, int gapBelow);

    void skip (int pixels) noexcept { y += pixels; }
    int bottom() const noexcept { return y; }

private:
    juce::Component& page;
    int y;
};
} // namespace corvane
