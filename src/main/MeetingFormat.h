#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{

/** Positions in a device's lists of rates and buffer sizes; -1 where it offers nothing that a meeting can use. */
struct MeetingFormat
{
    int rateIndex = -1, bufferIndex = -1;

    bool operator== (const MeetingFormat&) const = default;
};

/** 48 kHz when there is a choice, since it needs no conversion. The user's buffer size when it is short enough,
    else the one nearest to 128. */
MeetingFormat chooseMeetingFormat (const juce::Array<double>& rates, const juce::Array<int>& bufferSizes,
                                   int currentBufferIndex);

} // namespace corvane
