#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

namespace corvane
{

/** Our own UTF-8 text as a String. Every non-ASCII literal goes through this:
    JUCE reads a plain `const char*` as ASCII and garbles it silently. */
juce::String utf8 (std::string_view text);

/** Bytes from outside as a String. Empty when they are not well-formed UTF-8 or hold a NUL,
    either of which would let String's iterators run past its end. */
std::optional<juce::String> decodeUtf8 (std::string_view bytes);

/** The number with exactly this many decimals; with 0, none and no point. */
juce::String formatFixed (double value, int decimals);

/** True for exactly this many characters of "0123456789abcdef". */
bool isLowerCaseHex (const juce::String& text, int digits);

/** The shortest form with up to six significant digits: "48", "44.1". */
juce::String formatGeneral (double value);

/** The text, or our own UTF-8 words in place of an empty one. */
juce::String textOr (const juce::String& text, std::string_view whenEmpty);

/** Makes String's case conversions and comparisons work beyond ASCII. Call once, before any thread starts. */
void useUnicodeCaseMapping();

} // namespace corvane
