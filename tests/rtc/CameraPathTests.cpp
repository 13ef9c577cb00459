/*
 * Sends pictures through the camera source into the receiving sink without encoder or network, and
 * checks what comes out. The fixture joins the two, so deliverPicture on the source shows at once
 * in the sink's counters and latest picture. Some tests hand frames to the sink directly, to try
 * rotations and sizes, and the last one lets a CameraFeeder do the sending from a picture that
 * changes.
 */
#include "rtc/CameraFeeder.h"
#include "rtc/RemotePictureSink.h"
#include "support/Wait.h"

#include <api/make_ref_counted.h>
#include <api/video/i420_buffer.h>

#include <gmock/gmock.h>

namespace corvane
{
namespace
{
using Colour = std::array<uint8_t, 3>;
// Red and blue differ most in the first and last channel, so swapped channels cannot pass.
constexpr Colour red { 220, 30, 30 }, blue { 30, 30, 220 };

// The upper half is rounded down: 17 rows give 8 red and 9 blue, and a picture of one pixel is all
// blue.
VideoPicture redAboveBlue (int width, int height)
{
    VideoPicture picture { .width = width, .height = height };

    for (int pixel = 0; pixel < width * height; ++pixel)
        std::ranges::copy (pixel / width < height / 2 ? red : blue, std::back_inserter (picture.rgb));

    return picture;
}

// Compares the first and the last pixel, which also reveals a picture turned upside down. The
// tolerance of 6 allows for the loss in converting to I420 and back.
void expectRedAboveBlue (const VideoPicture& picture)
{
    for (size_t channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR (picture.rgb[channel], red[channel], 6);
        EXPECT_NEAR (picture.rgb[picture.rgb.size() - 3 + channel], blue[channel], 6);
    }
}

webrtc::VideoFrame blackFrame (int width, int height, webrtc::VideoRotation rotation)
{
    const auto buffer = webrtc::I420Buffer::Create (width, height);
    webrtc::I420Buffer::SetBlack (buffer.get());
    return webrtc::VideoFrame::Builder().set_video_frame_buffer (buffer).set_rotation (rotation).build();
}

/** The sending end joined straight to the receiving end. */
struct CameraPathTest : testing::Test
{
    CameraPathTest() { ask ({}); }
    // The source holds a plain pointer to the sink, so it must let go before the sink is
    // destroyed.
    ~CameraPathTest() override { track().RemoveSink (&sink); }

    webrtc::VideoTrackSourceInterface& track() { return *source; }
    void ask (const rtc::VideoSinkWants& wants) { track().AddOrUpdateSink (&sink, wants); }

    bool wanted = true;
    RemotePictureSink sink { [this] { return wanted; } };
    const rtc::scoped_refptr<CameraVideoSource> source = rtc::make_ref_counted<CameraVideoSource>();
};

TEST_F (CameraPathTest, PicturesKeepTheirColoursAndOrientationAtTheSizeAskedFor)
{
    // The second size is odd both ways, whereas I420 stores colour at half the resolution.
    for (const auto& [width, height] : { std::pair (320, 240), std::pair (33, 17) })
    {
        source->deliverPicture (redAboveBlue (width, height), 1000);
        const auto picture = sink.latestPicture();
        ASSERT_NE (picture, nullptr);
        EXPECT_EQ (std::pair (picture->width, picture->height), std::pair (width, height));
        EXPECT_EQ ((int64_t) picture->sequence, picture->counters->frames);
        expectRedAboveBlue (*picture);
    }

    rtc::VideoSinkWants small;
    // 320 x 240 is four times this many pixels, so each side is halved to 160 x 120, which is
    // already a multiple of 4.
    small.max_pixel_count = 160 * 120;
    small.resolution_alignment = 4;
    ask (small);
    source->deliverPicture (redAboveBlue (320, 240), 2000);
    source->deliverPicture (redAboveBlue (1, 1), 3000); // nothing is left of it once aligned
    EXPECT_EQ (sink.latestPicture()->width, 160);
    expectRedAboveBlue (*sink.latestPicture());
}

TEST_F (CameraPathTest, MalformedPicturesAreNotSent)
{
    auto truncated = redAboveBlue (32, 32);
    // One byte short of the 3 * 32 * 32 that the size calls for.
    truncated.rgb.pop_back();

    // Two of these exceed 320 x 240, which the test above sends, by a single column or row.
    for (const auto& picture : { truncated, redAboveBlue (321, 240), redAboveBlue (320, 241), VideoPicture() })
        source->deliverPicture (picture, 1000);

    EXPECT_EQ (sink.counters().frames, 0);
}

TEST_F (CameraPathTest, ReceivedFramesAreAllCountedButOnlyShowableOnesKept)
{
    sink.OnFrame (blackFrame (320, 240, webrtc::kVideoRotation_90));
    // The width is 240 because the frame is turned upright before it is stored.
    EXPECT_EQ (sink.latestPicture()->width, 240);

    wanted = false;
    sink.OnFrame (blackFrame (64, 48, webrtc::kVideoRotation_0));
    // An unwanted frame is counted, but the picture from before stays.
    EXPECT_EQ (sink.latestPicture()->width, 240);

    wanted = true;
    sink.OnFrame (blackFrame (1920, 1080, webrtc::kVideoRotation_0));
    // A frame too large to show clears the picture, so that no outdated one stays on display.
    EXPECT_EQ (sink.latestPicture(), nullptr);
    // Upright this is 720 x 1280.
    sink.OnFrame (blackFrame (1280, 720, webrtc::kVideoRotation_270));
    EXPECT_EQ (sink.latestPicture(), nullptr);

    EXPECT_EQ (sink.counters().frames, 4);
    EXPECT_EQ (sink.counters().storedFrames, 1);
}

TEST_F (CameraPathTest, TheFeederSendsEachPictureOnce)
{
    std::atomic<std::shared_ptr<const VideoPicture>> current;
    std::atomic<int> looks = 0;

    const CameraFeeder feeder (source,
                               [&]
                               {
                                   ++looks;
                                   return current.load();
                               });

    for (int pictures = 1; pictures <= 2; ++pictures)
    {
        current = std::make_shared<const VideoPicture> (redAboveBlue (32, 24));
        // Reset after the new picture is in place. When the count passes 4, earlier looks have
        // already returned and handled that picture, so both a missed and a repeated sending would
        // show in the sink's counter.
        looks = 0;
        ASSERT_TRUE (test::waitUntil ([&] { return looks > 4; }));
        EXPECT_EQ (sink.counters().frames, pictures);
    }
}
} // namespace
} // namespace corvane
