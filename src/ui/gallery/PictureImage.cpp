/*
 * Checks camera pictures and copies their packed RGB bytes into images.
 */
#include "ui/gallery/PictureImage.h"

namespace corvane
{
bool isValidPicture (const VideoPicture* picture) noexcept
{
    constexpr int maxWidth = 1280, maxHeight = 720, bytesPerPixel = 3;

    // The size limits are tested before the multiplication, which therefore stays within int: at
    // most 1280 * 720 * 3 = 2764800 bytes.
    return picture != nullptr && picture->width >= 1 && picture->width <= maxWidth && picture->height >= 1
           && picture->height <= maxHeight
           && picture->rgb.size() == (std::size_t) (picture->width * picture->height * bytesPerPixel);
}

juce::Image pictureToImage (const std::shared_ptr<const VideoPicture>& picture)
{
    if (! isValidPicture (picture.get()))
        return {};

    // The image is not cleared first, since the loop writes every pixel. The source rows follow
    // each other without padding.
    juce::Image image (juce::Image::RGB, picture->width, picture->height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto* rgb = picture->rgb.data();

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x, rgb += 3)
            reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y))->setARGB (0xff, rgb[0], rgb[1], rgb[2]);

    return image;
}
} // namespace corvane
