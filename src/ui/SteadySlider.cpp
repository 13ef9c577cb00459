#include "ui/SteadySlider.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace corvane
{
namespace
{
/** Decimals with a point or a comma, a sign, and the unit if it is this one. Empty for anything else, and for a
    number that is not finite. */
std::optional<double> parseTypedNumber (const juce::String& text, const juce::String& unit)
{
    auto number = text.trim();

    if (const auto word = unit.trim(); word.isNotEmpty() && number.endsWithIgnoreCase (word))
        number = number.dropLastCharacters (word.length()).trimEnd();

    if (number.startsWithChar ('+'))
        number = number.substring (1);

    const auto digits = number.replaceCharacter (',', '.').toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (digits.data(), digits.data() + digits.size(), value);

    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
} // namespace

SteadySlider::SteadySlider()
{
    setWantsKeyboardFocus (true);
}

void SteadySlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (hasKeyboardFocus (true))
        Slider::mouseWheelMove (event, wheel);
    else
        Component::mouseWheelMove (event, wheel);
}

double SteadySlider::getValueFromText (const juce::String& text)
{
    return parseTypedNumber (text, getTextValueSuffix()).value_or (getValue());
}
} // namespace corvane
