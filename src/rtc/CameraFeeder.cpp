#include "rtc/CameraFeeder.h"

#include "core/SteadyClock.h"

namespace corvane
{
namespace
{
constexpr std::chrono::milliseconds pollInterval { 10 };
}

CameraFeeder::CameraFeeder (rtc::scoped_refptr<CameraVideoSource> cameraSource, PictureProvider provider)
    : source (std::move (cameraSource)),
      currentPicture (std::move (provider)),
      thread ([this] (const std::stop_token& stop) { run (stop); })
{
}

void CameraFeeder::run (const std::stop_token& stop)
{
    // Owned, not just remembered by address: a new picture could otherwise be allocated where the last one was.
    std::shared_ptr<const VideoPicture> lastSent;

    while (! stop.stop_requested())
    {
        if (auto picture = currentPicture(); picture != nullptr && picture != lastSent)
        {
            source->deliverPicture (*picture, steadyNowUs());
            lastSent = std::move (picture);
        }

        std::this_thread::sleep_for (pollInterval);
    }
}
} // namespace corvane
