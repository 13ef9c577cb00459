#pragma once

#include "core/VideoPicture.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace corvane
{
/** Copies a camera picture into a new RGB image; a null image for an absent or malformed picture. */
juce::Image pictureToImage (const std::shared_ptr<const VideoPicture>&);
} // namespace corvane
