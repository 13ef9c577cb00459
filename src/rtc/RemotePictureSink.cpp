/*
 * Counts decoded frames, turns the wanted ones into upright RGB pictures and leaves the newest in
 * an atomic pointer for other threads to fetch. Each picture shares the sink's counters and
 * carries the number of its frame.
 */
#include "rtc/RemotePictureSink.h"

#include "core/SteadyClock.h"

#include <api/video/i420_buffer.h>
#include <libyuv/convert_argb.h>

namespace corvane
{
namespace
{
constexpr int bytesPerPixel = 3;

bool isShowable (int width, int height)
{
    constexpr int maxWidth = 1280, maxHeight = 720;
    return width >= 1 && height >= 1 && width <= maxWidth && height <= maxHeight;
}

rtc::scoped_refptr<webrtc::I420BufferInterface> toUprightI420 (const webrtc::VideoFrame& frame)
{
    auto buffer = frame.video_frame_buffer()->ToI420();

    if (buffer == nullptr || frame.rotation() == webrtc::kVideoRotation_0)
        return buffer;

    return webrtc::I420Buffer::Rotate (*buffer, frame.rotation());
}
} // namespace

std::shared_ptr<VideoPicture> makePicture (const webrtc::VideoFrame& frame, int64_t timeUs,
                                           std::shared_ptr<VideoDeliveryCounters> counters, uint64_t sequence)
{
    // The first check spares the conversion of an unusable frame; the second is needed because
    // rotation swaps the sides. A 1280 x 720 frame turned by 90 degrees is 720 x 1280 and is
    // turned down.
    const auto buffer = isShowable (frame.width(), frame.height()) ? toUprightI420 (frame) : nullptr;

    if (buffer == nullptr || ! isShowable (buffer->width(), buffer->height()))
        return nullptr;

    auto picture = std::make_shared<VideoPicture>();
    picture->width = buffer->width();
    picture->height = buffer->height();
    picture->timeUs = timeUs;
    picture->counters = std::move (counters);
    picture->sequence = sequence;
    picture->rgb.resize ((size_t) (picture->width * picture->height * bytesPerPixel));

    // In libyuv, RAW means the byte order R, G, B, whereas RGB24 is B, G, R. Rows are packed
    // without padding.
    const int error = libyuv::I420ToRAW (buffer->DataY(), buffer->StrideY(), buffer->DataU(), buffer->StrideU(),
                                         buffer->DataV(), buffer->StrideV(), picture->rgb.data(),
                                         picture->width * bytesPerPixel, picture->width, picture->height);
    return error == 0 ? picture : nullptr;
}

RemotePictureSink::RemotePictureSink (std::function<bool()> wanted) : isWanted (std::move (wanted)) {}

void RemotePictureSink::OnFrame (const webrtc::VideoFrame& frame)
{
    const auto nowUs = steadyNowUs();
    // Numbered before the check below, so frames that are not converted leave gaps in the
    // sequence.
    const auto sequence = (uint64_t) ++videoCounters->frames;
    videoCounters->lastFrameUs = nowUs;

    if (! isWanted())
        return;

    auto picture = makePicture (frame, nowUs, videoCounters, sequence);

    // The camera may have been switched off, and its picture cleared, during the conversion.
    if (! isWanted())
        return;

    if (picture != nullptr)
        ++videoCounters->storedFrames;

    // A failed conversion stores null as well, so that an outdated picture does not remain as the
    // newest.
    latest.store (std::move (picture));
}
} // namespace corvane
