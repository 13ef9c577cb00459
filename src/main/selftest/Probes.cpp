/*
 * Works the controls as a user would, but within the caller's own call: the value is set without a
 * notification and the handler is then run exactly once.
 */
#include "main/selftest/Probes.h"

#include "core/Text.h"

namespace corvane::selftest
{

// The button needs a handler. Being disabled doesn't stop the call, and a toggle state is left to
// the handler.
void click (juce::Button& button)
{
    button.onClick();
}

void setToggle (juce::Button& button, bool on)
{
    button.setToggleState (on, quietly);
    button.onClick();
}

void choose (juce::ComboBox& box, int itemId)
{
    box.setSelectedId (itemId, quietly);
    box.onChange();
}

void slide (juce::Slider& slider, double value)
{
    // The slider fits the value into its range and steps, so the handler may see a different one.
    slider.setValue (value, quietly);
    slider.onValueChange();
}

bool reads (const juce::Button& button, const char* text)
{
    return button.getButtonText() == utf8 (text);
}

bool reads (const juce::Label& label, const char* text)
{
    return label.getText() == utf8 (text);
}

bool isInView (const juce::Component& control)
{
    const auto* viewport = control.findParentComponentOfClass<juce::Viewport>();

    // The control has to be a direct child of the viewed component, because its bounds are
    // compared in that component's coordinates.
    return viewport != nullptr && viewport->getViewedComponent() == control.getParentComponent() && control.isVisible()
           && viewport->getViewArea().contains (control.getBounds());
}

} // namespace corvane::selftest
