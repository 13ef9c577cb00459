/*
 * Applies texts, items and fonts to controls, passing each text through utf8() because
 * juce::String expects plain ASCII from a bare char pointer.
 */
#include "main/controls/ControlSetUp.h"

#include "core/Text.h"

namespace corvane
{

void setUpButton (juce::Button& button, ButtonTexts texts)
{
    button.setButtonText (utf8 (texts.text));
    button.setTitle (utf8 (texts.title));
    button.setTooltip (utf8 (texts.tooltip));
}

void setUpBox (juce::ComboBox& box, const char* title, const char* tooltip)
{
    box.setTitle (utf8 (title));
    box.setTooltip (utf8 (tooltip));
}

void addItems (juce::ComboBox& box, std::initializer_list<BoxItem> items)
{
    // Ids must not be 0, which JUCE keeps for no selection.
    for (const auto& item : items)
        box.addItem (utf8 (item.text), item.id);
}

void setUpLabel (juce::Label& label, float fontHeight, juce::Colour colour)
{
    label.setFont (juce::Font (fontHeight));
    label.setColour (juce::Label::textColourId, colour);
    label.setMinimumHorizontalScale (1.0f);
}

} // namespace corvane
