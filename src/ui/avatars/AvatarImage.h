#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** The picture of a row of `AvatarTable`, at most 640 pixels on its longer side and decoded once per run.
    A null image for an empty or unknown id, or a picture that cannot be loaded. Message thread only. */
juce::Image avatarImage (const juce::String& avatarId);
} // namespace corvane
