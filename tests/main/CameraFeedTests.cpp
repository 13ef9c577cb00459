/*
 * Sends four images of different sizes through one CameraFeed, each of them twice, and checks the
 * size, the bytes and the pacing of the pictures it makes.
 */
#include "main/CameraFeed.h"

#include <gtest/gtest.h>

namespace corvane
{

TEST (CameraFeed, MakesSmallEvenRgbPicturesAtMostFifteenTimesASecond)
{
    const struct
    {
        // 1280x720 shrinks to 320x180, 201 is rounded down to the even 200, and 1x3 becomes 2x2,
        // as no side falls below 2.
        int width, height, sentWidth, sentHeight;
    } sizes[] = { { 640, 480, 320, 240 }, { 1280, 720, 320, 180 }, { 201, 150, 200, 150 }, { 1, 3, 2, 2 } };

    const auto counters = std::make_shared<VideoDeliveryCounters>();
    CameraFeed feed (counters);
    std::int64_t nowUs = 0;

    for (const auto& size : sizes)
    {
        juce::Image image (juce::Image::RGB, size.width, size.height, false);
        image.clear (image.getBounds(), juce::Colour (200, 100, 0));

        // Fifteen pictures a second are 66.7 ms apart, so 70 ms is late enough, while 50 ms below
        // is too soon.
        const auto picture = feed.makePicture (image, nowUs += 70'000);
        ASSERT_NE (picture, nullptr);
        EXPECT_EQ (std::pair (picture->width, picture->height), std::pair (size.sentWidth, size.sentHeight));
        ASSERT_EQ (std::ssize (picture->rgb), size.sentWidth * size.sentHeight * 3);
        EXPECT_EQ (std::vector (picture->rgb.begin(), picture->rgb.begin() + 3),
                   (std::vector<std::uint8_t> { 200, 100, 0 }));

        EXPECT_EQ (feed.makePicture (image, nowUs + 50'000), nullptr);
    }

    // Refused images count as frames too: four sizes, two calls each.
    EXPECT_EQ (counters->frames, 8);
    EXPECT_EQ (counters->storedFrames, 4);
}

} // namespace corvane
