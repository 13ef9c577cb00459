#pragma once

#include "core/VideoPicture.h"

#include <api/video/video_frame.h>
#include <api/video/video_sink_interface.h>

#include <atomic>
#include <functional>
#include <memory>

namespace corvane
{
/** Converts a received frame to an upright RGB picture. Null when it is empty or larger than 1280 x 720. */
std::shared_ptr<VideoPicture> makePicture (const webrtc::VideoFrame&, int64_t timeUs,
                                           std::shared_ptr<VideoDeliveryCounters>, uint64_t sequence);

/** The sink of one participant's video track: counts every decoded frame and keeps the newest as a picture.
    OnFrame runs on libwebrtc's decoding thread; any thread may call the rest. */
class RemotePictureSink final : public rtc::VideoSinkInterface<webrtc::VideoFrame>
{
public:
    /** `isWanted` is asked on the decoding thread, before and after each conversion: whether the participant's
        camera is on and the meeting is live. */
    explicit RemotePictureSink (std::function<bool()> isWanted);

    void OnFrame (const webrtc::VideoFrame&) override;

    /** Null before the first frame, after clear(), and after a frame that could not be converted. */
    std::shared_ptr<VideoPicture> latestPicture() const { return latest.load(); }
    void clear() { latest.store (nullptr); }

    const VideoDeliveryCounters& counters() const { return *videoCounters; }

private:
    const std::function<bool()> isWanted;
    const std::shared_ptr<VideoDeliveryCounters> videoCounters = std::make_shared<VideoDeliveryCounters>();
    std::atomic<std::shared_ptr<VideoPicture>> latest;
};
} // namespace corvane
