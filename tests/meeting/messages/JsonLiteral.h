#pragma once

#include "core/Json.h"
#include "core/Text.h"

namespace corvane::test
{
/** Any JSON value, written in a test. */
inline juce::var json (std::string_view text)
{
    return juce::JSON::fromString (utf8 (text));
}

/** A copy of the object with the members of `changes` put in. */
inline juce::var with (const juce::var& object, std::string_view changes)
{
    const auto changed = object.clone();
    const auto members = json (changes);

    for (const auto& [name, value] : members.getDynamicObject()->getProperties())
        changed.getDynamicObject()->setProperty (name, value);

    return changed;
}
} // namespace corvane::test
