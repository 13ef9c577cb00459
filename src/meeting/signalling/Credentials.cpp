/*
 * Keeps the three admission values as received, checks their shape on request and copies them into
 * request bodies.
 */
#include "meeting/signalling/Credentials.h"

#include <algorithm>

namespace corvane
{
Credentials::Credentials (const juce::var& admission)
{
    for (const auto* name : { "room", "participant", "token" })
        values.set (name, admission[name]);
}

bool Credentials::areWellFormed() const
{
    constexpr int length = 32;

    // A name that the admission lacked is stored as a void value, which fails the string test.
    return std::ranges::all_of (values, [] (const auto& member)
                                { return member.value.isString() && member.value.toString().length() == length; });
}

juce::var Credentials::with (std::initializer_list<juce::NamedValueSet::NamedValue> members) const
{
    const juce::DynamicObject::Ptr body = new juce::DynamicObject();
    // Copies the set, so that the members added below never reach the stored credentials.
    body->getProperties() = values;

    for (const auto& member : members)
        body->setProperty (member.name, member.value);

    return body.get();
}
} // namespace corvane
