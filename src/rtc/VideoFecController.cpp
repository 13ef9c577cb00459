/*
 * Passes the default controller's protection requests on to the registered callback, raised to a
 * minimum while a boost is active. UpdateFecRates stores the decision to boost, then runs the
 * base's calculation, which calls back into ProtectionRequest; that reads the stored decision and
 * the callback under the lock already held.
 */
#include "rtc/VideoFecController.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr int64_t slowRoundTripMs = 150;

// Below this the picture needs every bit for itself.
constexpr uint32_t minBoostedBps = 64000;

constexpr int boostedFecRate = 32; // in 255ths
constexpr int boostedFecFrames = 3;

webrtc::FecProtectionParams boosted (webrtc::FecProtectionParams params)
{
    // A rate of 20 becomes 32 and one of 80 stays, while the frame count is replaced whatever the
    // base chose.
    params.fec_rate = std::max (params.fec_rate, boostedFecRate);
    params.max_fec_frames = boostedFecFrames;
    return params;
}
} // namespace

VideoFecController::VideoFecController (webrtc::Clock* clock) : FecControllerDefault (clock, this) {}

void VideoFecController::SetProtectionCallback (webrtc::VCMProtectionCallback* callback)
{
    // The base is not told of this callback, so its requests keep coming to ProtectionRequest.
    const std::scoped_lock guard (lock);
    protectionCallback = callback;
}

void VideoFecController::SetProtectionMethod (bool enableFec, bool enableNack)
{
    const std::scoped_lock guard (lock);
    fecEnabled = enableFec;
    FecControllerDefault::SetProtectionMethod (enableFec, enableNack);
}

uint32_t VideoFecController::UpdateFecRates (uint32_t estimatedBps, int framesPerSecond, uint8_t fractionLost,
                                             std::vector<bool> lossMask, int64_t roundTripMs)
{
    const std::scoped_lock guard (lock);
    boostActive = fecEnabled && (roundTripMs <= 0 || roundTripMs >= slowRoundTripMs) && estimatedBps >= minBoostedBps;

    // Needs boostActive already set, because ProtectionRequest reads it during this call. With a
    // boost and an estimate of 900000, the encoder gets at most 600000; dividing before
    // multiplying keeps the product within 32 bits.
    const auto encoderBps = FecControllerDefault::UpdateFecRates (estimatedBps, framesPerSecond, fractionLost,
                                                                  std::move (lossMask), roundTripMs);

    // The base subtracts only the protection it has already seen on the wire, so leave the boost its room now.
    return boostActive ? std::min (encoderBps, estimatedBps / 3 * 2) : encoderBps;
}

int VideoFecController::ProtectionRequest (const webrtc::FecProtectionParams* deltaParams,
                                           const webrtc::FecProtectionParams* keyParams, uint32_t* sentVideoBps,
                                           uint32_t* sentNackBps, uint32_t* sentFecBps)
{
    // Without a callback the caller still gets defined rates, all zero, along with the error.
    if (protectionCallback == nullptr)
    {
        *sentVideoBps = *sentNackBps = *sentFecBps = 0;
        return -1;
    }

    const auto delta = boostActive ? boosted (*deltaParams) : *deltaParams;
    const auto key = boostActive ? boosted (*keyParams) : *keyParams;
    return protectionCallback->ProtectionRequest (&delta, &key, sentVideoBps, sentNackBps, sentFecBps);
}

std::unique_ptr<webrtc::FecController> VideoFecFactory::CreateFecController()
{
    return std::make_unique<VideoFecController> (webrtc::Clock::GetRealTimeClock());
}
} // namespace corvane
