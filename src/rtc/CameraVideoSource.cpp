/*
 * Turns a packed RGB picture into the I420 frame that libwebrtc's encoders take and passes it to
 * the track's sinks. The adapter decides first whether a frame is wanted and at what size; then
 * the whole picture is converted, and cropping and scaling work on the converted buffer.
 */
#include "rtc/CameraVideoSource.h"

#include <api/video/i420_buffer.h>
#include <libyuv/convert.h>

namespace corvane
{
namespace
{
constexpr int bytesPerPixel = 3;

rtc::scoped_refptr<webrtc::I420Buffer> toI420 (const VideoPicture& picture)
{
    auto buffer = webrtc::I420Buffer::Create (picture.width, picture.height);

    // libyuv's "RAW" is red first in memory.
    const int error = libyuv::RAWToI420 (picture.rgb.data(), picture.width * bytesPerPixel, buffer->MutableDataY(),
                                         buffer->StrideY(), buffer->MutableDataU(), buffer->StrideU(),
                                         buffer->MutableDataV(), buffer->StrideV(), picture.width, picture.height);
    return error == 0 ? buffer : nullptr;
}
} // namespace

void CameraVideoSource::deliverPicture (const VideoPicture& picture, int64_t timeUs)
{
    int width = 0, height = 0, cropWidth = 0, cropHeight = 0, cropX = 0, cropY = 0;

    // The short circuit keeps a malformed picture's dimensions away from the adapter, and a
    // refused picture costs no conversion.
    if (! picture.isSendable()
        || ! AdaptFrame (picture.width, picture.height, timeUs, &width, &height, &cropWidth, &cropHeight, &cropX,
                         &cropY))
        return;

    rtc::scoped_refptr<webrtc::VideoFrameBuffer> buffer = toI420 (picture);

    // An encoder's alignment can shrink a tiny picture to nothing, and an empty buffer aborts libwebrtc.
    if (buffer == nullptr || width < 1 || height < 1)
        return;

    // Cropping 640x480 to 640x360 and scaling that to 320x180 takes this path; an unchanged size
    // keeps the converted buffer without another copy.
    if (width != picture.width || height != picture.height || cropWidth != width || cropHeight != height)
        buffer = buffer->CropAndScale (cropX, cropY, cropWidth, cropHeight, width, height);

    OnFrame (webrtc::VideoFrame::Builder().set_video_frame_buffer (buffer).set_timestamp_us (timeUs).build());
}
} // namespace corvane
