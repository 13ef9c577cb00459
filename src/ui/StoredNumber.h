#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>

namespace corvane
{
/** A number from the settings, or `fallback` when the value is missing, not a number or not finite.
    JUCE's own getters read such a text as 0, which would then be clamped to some extreme. */
template <typename Number>
Number storedNumber (const juce::PropertySet& settings, juce::StringRef key, Number fallback)
{
    const auto text = settings.getValue (key).trim().toStdString();
    Number value {};
    const auto result = std::from_chars (text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && std::isfinite (value) ? value : fallback;
}
} // namespace corvane
