/*
 * Checks which codecs the factories offer to a peer and that the music encoder keeps its own
 * settings whatever the peer's answer asks for.
 */
#include "rtc/CodecFactories.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
TEST (CodecFactories, OfferOnlyStereoOpusAndVp8)
{
    const auto encoders = makeMusicEncoderFactory()->GetSupportedEncoders();
    // The decoders must match this list exactly, or one direction of a call could settle on a
    // format that the other lacks.
    ASSERT_EQ (encoders.size(), 1u);
    EXPECT_EQ (encoders, makeMusicDecoderFactory()->GetSupportedDecoders());
    EXPECT_EQ (makeMusicDecoderFactory()->MakeAudioDecoder (encoders[0].format, {})->Channels(), 2u);

    // A common telephone codec, which both factories must turn down.
    const webrtc::SdpAudioFormat speech ("PCMU", 8000, 1);
    EXPECT_EQ (makeMusicEncoderFactory()->MakeAudioEncoder (0, speech, {}), nullptr);
    EXPECT_FALSE (makeMusicDecoderFactory()->IsSupportedDecoder (speech));

    for (const auto& formats :
         { makeCameraEncoderFactory()->GetSupportedFormats(), makeCameraDecoderFactory()->GetSupportedFormats() })
    {
        ASSERT_EQ (formats.size(), 1u);
        EXPECT_EQ (formats[0].name, "VP8");
    }
}

TEST (CodecFactories, APeerCannotTalkTheEncoderDownToSpeechSettings)
{
    // Asks for a low bitrate, long packets and no transmission in silence, none of which may take
    // effect.
    const webrtc::SdpAudioFormat answer (
        "opus", 48000, 2,
        { { "stereo", "1" }, { "maxaveragebitrate", "24000" }, { "ptime", "60" }, { "usedtx", "1" } });
    const auto encoder = makeMusicEncoderFactory()->MakeAudioEncoder (111, answer, {});

    EXPECT_EQ (encoder->GetTargetBitrate(), 128000);
    EXPECT_FALSE (encoder->GetDtx());

    // 480 stereo frames, 10 ms at 48 kHz. Each call must yield a packet: with packets of 60 ms,
    // five calls out of six would return nothing.
    const std::vector<int16_t> silence (960);

    for (uint32_t block = 0; block < 100; ++block)
    {
        rtc::Buffer packet;
        ASSERT_GT (encoder->Encode (block * 480, silence, &packet).encoded_bytes, 0u) << "block " << block;
    }
}
} // namespace
} // namespace corvane
