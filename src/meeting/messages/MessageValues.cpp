/*
 * Checks loosely typed JSON values before they become plain numbers, flags and ids.
 */
#include "meeting/messages/MessageValues.h"

#include "meeting/MeetingInvite.h"

#include <cmath>

namespace corvane
{
bool readCount (const juce::var& value, std::int64_t& out)
{
    // An integer too large for a double to hold exactly still converts to more than maxCount.
    double number = 0.0;

    // 2.5 fails, being above its floor of 2. The upper bound also keeps the cast below in range.
    if (! readNumber (value, number) || number < 0.0 || number > (double) maxCount || number > std::floor (number))
        return false;

    out = (std::int64_t) number;
    return true;
}

bool readNumber (const juce::var& value, double& out)
{
    // The type is tested first because a var also converts strings and booleans to numbers.
    if (! (value.isInt() || value.isInt64() || value.isDouble()) || ! std::isfinite ((double) value))
        return false;

    out = value;
    return true;
}

bool readFlag (const juce::var& value)
{
    return value.isBool() && (bool) value;
}

bool isValidParticipantId (const juce::String& id)
{
    return isMeetingIdentifier (id);
}

bool readOptionalParticipantId (const juce::var& value, juce::String& out)
{
    const auto id = value.toString();

    // A missing value also turns into an empty string, so isString() is what tells it from a real
    // empty id.
    if (! value.isString() || ! (id.isEmpty() || isValidParticipantId (id)))
        return false;

    out = id;
    return true;
}
} // namespace corvane
