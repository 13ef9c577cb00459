#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane
{

/** An object with these members in this order. A repeated name keeps its first place and its last value. */
juce::var makeJsonObject (std::initializer_list<std::pair<juce::Identifier, juce::var>> members);

/** Reads text that may come from a stranger. True when it is one JSON object, nested at most `maxDepth` levels deep
    (arrays and objects alike), whose integers fit 64 bits and whose escapes are whole characters.
    Otherwise false, with `result` void. */
bool parseJsonObject (const juce::String& text, juce::var& result, int maxDepth);

/** parseJsonObject for raw bytes, which must also be well-formed UTF-8. */
bool parseJsonBytes (std::string_view bytes, juce::var& result, int maxDepth);

/** The value on one line, with no blanks, with non-ASCII characters as they are and every control character escaped
    (\b, \f, \n, \r and \t by letter, the others and U+007F as \u00xx), so that any JSON reader takes it. Every JSON
    text that the program writes comes from here.
    A double always has a point or an exponent, so it reads back as a double; one that is not finite becomes null. */
juce::String toJson (const juce::var& value, std::optional<int> maxDecimalPlaces = std::nullopt);

/** As toJson, with a blank after every colon and comma. */
juce::String toSpacedJson (const juce::var& value, std::optional<int> maxDecimalPlaces = std::nullopt);

/** As toJson, laid out for people to read: each member and element on a line of its own, indented by two blanks for
    each level, with a blank after every colon. No line break follows the last bracket. */
juce::String toIndentedJson (const juce::var& value, std::string_view newLine,
                             std::optional<int> maxDecimalPlaces = std::nullopt);

} // namespace corvane
