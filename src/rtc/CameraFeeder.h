#pragma once

#include "rtc/CameraVideoSource.h"

#include <functional>
#include <memory>
#include <thread>

namespace corvane
{
/** A thread that looks for a new local picture every 10 ms and hands each one to the camera source once.
    It runs from construction until destruction, and keeps the source alive for that time. */
class CameraFeeder
{
public:
    /** Called on the feeder's thread: the picture to send, or null while there is none or none may be sent. */
    using PictureProvider = std::function<std::shared_ptr<const VideoPicture>()>;

    /** Throws std::system_error when the thread cannot be started. */
    CameraFeeder (rtc::scoped_refptr<CameraVideoSource>, PictureProvider);

private:
    void run (const std::stop_token&);

    const rtc::scoped_refptr<CameraVideoSource> source;
    const PictureProvider currentPicture;
    std::jthread thread;
};
} // namespace corvane
