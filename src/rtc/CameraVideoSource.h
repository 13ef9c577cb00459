#pragma once

#include "core/VideoPicture.h"

#include <media/base/adapted_video_track_source.h>

namespace corvane
{
/** The source of the local camera track. Create it with rtc::make_ref_counted. */
class CameraVideoSource : public rtc::AdaptedVideoTrackSource
{
public:
    /** Offers one picture to the track's encoders, cropped and scaled to what they ask for. Any one thread.
        Does nothing when the picture is malformed or too large, or when no encoder wants a frame now. */
    void deliverPicture (const VideoPicture&, int64_t timeUs);

    SourceState state() const override { return kLive; }
    bool remote() const override { return false; }
    bool is_screencast() const override { return false; }
    absl::optional<bool> needs_denoising() const override { return false; }
};
} // namespace corvane
