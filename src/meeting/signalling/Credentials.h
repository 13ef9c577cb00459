#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** What an admitted client shows the server with every request: room, participant and token, as they came. */
class Credentials
{
public:
    explicit Credentials (const juce::var& admission);

    /** True when each of the three is a text of 32 characters. */
    bool areWellFormed() const;

    /** A request body: the credentials, followed by these members. */
    juce::var with (std::initializer_list<juce::NamedValueSet::NamedValue> members) const;

private:
    juce::NamedValueSet values;
};
} // namespace corvane
