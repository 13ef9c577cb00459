#pragma once

#include "audio/AudioEngine.h"

namespace corvane
{

/** What a strip of the mixer says about one `GainStage`'s gate and automatic gain. */
struct StripStatus
{
    struct Line
    {
        juce::String text;
        juce::Colour colour;
        juce::String tooltip;
    };

    StripStatus (AudioEngine&, std::size_t stage, bool running);

    juce::Colour buttonColour;
    Line info;   ///< the automatic gain
    Line detail; ///< the gate, or whether the source sounds
};

} // namespace corvane
