/*
 * Thins out the camera's images, shrinks them to the size limits for sending and copies them into
 * packed RGB pictures, counting both the images that arrive and those that are kept.
 */
#include "main/CameraFeed.h"

namespace corvane
{

std::shared_ptr<VideoPicture> CameraFeed::makePicture (const juce::Image& image, std::int64_t nowUs)
{
    constexpr auto minIntervalUs = 66'667;
    // Counted before any image is rejected, so sequence numbers have gaps: if images 5 and 6 are
    // dropped, the next picture is number 7.
    const auto sequence = static_cast<std::uint64_t> (++counters->frames);

    if (! image.isValid() || nowUs - lastPictureUs < minIntervalUs)
        return nullptr;

    // Moves on only for accepted images. Otherwise a fast camera would keep postponing its next
    // picture.
    lastPictureUs = nowUs;

    // The video codec halves the resolution of the colours, so both sides must be even.
    const auto scale = std::min ({ 1.0, double { VideoPicture::maxSentWidth } / image.getWidth(),
                                   double { VideoPicture::maxSentHeight } / image.getHeight() });
    // Clearing the lowest bit rounds down to an even number: at a scale of 0.5, a length of 1083
    // gives 541 and then 540. The minimum of 2 keeps a very thin image from losing a side.
    const auto scaled = [scale] (int length) { return std::max (2, static_cast<int> (length * scale) & ~1); };

    const auto small =
        image.rescaled (scaled (image.getWidth()), scaled (image.getHeight()), juce::Graphics::mediumResamplingQuality);
    const juce::Image::BitmapData pixels (small, juce::Image::BitmapData::readOnly);

    auto picture =
        std::make_shared<VideoPicture> (VideoPicture { pixels.width, pixels.height, nowUs, {}, counters, sequence });
    picture->rgb.reserve (static_cast<std::size_t> (pixels.width * pixels.height * 3));

    for (auto y = 0; y < pixels.height; ++y)
    {
        for (auto x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            picture->rgb.insert (picture->rgb.end(), { colour.getRed(), colour.getGreen(), colour.getBlue() });
        }
    }

    ++counters->storedFrames;
    return picture;
}

} // namespace corvane
