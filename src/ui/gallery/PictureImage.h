#pragma once

#include "core/VideoPicture.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace corvane
{
/** Whether there is a picture, no larger than 1280 x 720, with exactly the pixels that its size calls for. */
bool isValidPicture (const VideoPicture*) noexcept;

/** Copies a camera picture into a new RGB image; a null image for an absent or malformed picture. */
juce::Image pictureToImage (const std::shared_ptr<const VideoPicture>&);
} // namespace corvane
