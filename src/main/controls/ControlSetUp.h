#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The few words in which the control structs describe themselves. All texts are UTF-8. */

namespace corvane
{

/** The title is what a screen reader announces, where the text alone would not tell the buttons apart. */
struct ButtonTexts
{
    const char* text = "";
    const char* title = "";
    const char* tooltip = "";
};

struct BoxItem
{
    int id;
    const char* text;
};

void setUpButton (juce::Button&, ButtonTexts);
void setUpBox (juce::ComboBox&, const char* title, const char* tooltip = "");
void addItems (juce::ComboBox&, std::initializer_list<BoxItem>);

/** A label that wraps or cuts a long text instead of squeezing its letters. */
void setUpLabel (juce::Label&, float fontHeight, juce::Colour);

} // namespace corvane
