#pragma once

#include "audio/dsp/AsyncInputBuffer.h"
#include "core/Text.h"

#include <juce_core/juce_core.h>

// Pieces that several of the engine's messages share.
namespace corvane
{
/** "44.1" for 44100 Hz. */
inline juce::String kilohertzText (double rate)
{
    return formatFixed (rate / 1000.0, 1);
}

/** What a second clock costs: "11.0 ms · gaps 0/0". */
inline juce::String describeBuffer (const AsyncInputBuffer& buffer, double sourceRate)
{
    return formatFixed (buffer.targetFill() * 1000.0 / sourceRate, 1) + utf8 (" ms · gaps ")
           + juce::String (buffer.underruns()) + "/" + juce::String (buffer.overflows());
}

/** The message, with the driver's own words on a second line if it gave any. */
inline juce::String withReason (const juce::String& message, const juce::String& reason)
{
    return reason.isEmpty() ? message : message + "\n" + reason;
}
} // namespace corvane
