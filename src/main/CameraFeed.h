#pragma once

#include "core/VideoPicture.h"

#include <juce_graphics/juce_graphics.h>

namespace corvane
{

/** Turns whatever a camera delivers into what a meeting sends: about 15 small RGB pictures a second.
    One thread at a time, normally the camera's. */
class CameraFeed
{
public:
    explicit CameraFeed (std::shared_ptr<VideoDeliveryCounters> countersToRaise)
        : counters (std::move (countersToRaise))
    {
    }

    /** Null for an invalid image, and for one that comes too soon after the last. */
    std::shared_ptr<VideoPicture> makePicture (const juce::Image&, std::int64_t nowUs);

private:
    std::shared_ptr<VideoDeliveryCounters> counters;
    std::int64_t lastPictureUs = 0;
};

} // namespace corvane
