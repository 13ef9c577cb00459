/*
 * Gives a controller an estimate and a round trip time, then compares the bit rate left to the
 * encoder with the protection settings passed to the callback. Forward error correction is
 * expected only when it is enabled, the estimate is high enough and the round trip is either long
 * or 0.
 */
#include "rtc/VideoFecController.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
struct SendStream final : webrtc::VCMProtectionCallback
{
    int ProtectionRequest (const webrtc::FecProtectionParams* newDelta, const webrtc::FecProtectionParams* newKey,
                           uint32_t* videoBps, uint32_t* nackBps, uint32_t* fecBps) override
    {
        delta = *newDelta;
        key = *newKey;
        *videoBps = *nackBps = *fecBps = 0;
        return 0;
    }

    webrtc::FecProtectionParams delta, key;
};

TEST (VideoFecController, ProtectsALosslessStreamOnlyWhereRetransmissionWouldBeLate)
{
    struct Case
    {
        bool fec;
        int64_t roundTripMs;
        uint32_t estimateBps, encoderBps;
        int fecRate;
    };

    // With protection the encoder keeps two thirds: 300000 becomes 200000, and 64000 becomes
    // 42666, rounded down. The neighbours 149 ms and 63999 bit/s lie one below their limits.
    for (const auto& c : { Case { true, 150, 300000, 200000, 32 }, Case { true, 149, 300000, 300000, 0 },
                           Case { true, 0, 64000, 42666, 32 }, Case { true, 0, 63999, 63999, 0 },
                           Case { false, 400, 300000, 300000, 0 } })
    {
        SCOPED_TRACE (testing::Message() << c.fec << ", " << c.roundTripMs << " ms, " << c.estimateBps << " bit/s");
        // Declared before the controller, which keeps a pointer to it.
        SendStream stream;
        const auto controller = VideoFecFactory().CreateFecController();
        controller->SetEncodingData (320, 240, 1, 1200);
        controller->SetProtectionMethod (c.fec, true);
        controller->UpdateFecRates (c.estimateBps, 15, 0, {}, c.roundTripMs); // harmless before there is a stream
        controller->SetProtectionCallback (&stream);

        EXPECT_EQ (controller->UpdateFecRates (c.estimateBps, 15, 0, {}, c.roundTripMs), c.encoderBps);

        for (const auto& params : { stream.delta, stream.key })
        {
            EXPECT_EQ (params.fec_rate, c.fecRate);
            EXPECT_TRUE (c.fecRate == 0 || params.max_fec_frames == 3);
        }
    }
}
} // namespace
} // namespace corvane
