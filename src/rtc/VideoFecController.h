#pragma once

#include <api/fec_controller.h>
#include <modules/video_coding/fec_controller_default.h>

#include <mutex>

namespace corvane
{
/** libwebrtc's default video protection, plus a floor of forward error correction on links where a retransmission
    would come too late (a round trip of 150 ms or more, or none measured yet). Any thread may call it. */
class VideoFecController final : private webrtc::VCMProtectionCallback, public webrtc::FecControllerDefault
{
public:
    explicit VideoFecController (webrtc::Clock*);

    void SetProtectionCallback (webrtc::VCMProtectionCallback*) override;
    void SetProtectionMethod (bool enableFec, bool enableNack) override;

    /** Returns the rate left for the encoder, in bit/s. */
    uint32_t UpdateFecRates (uint32_t estimatedBps, int framesPerSecond, uint8_t fractionLost,
                             std::vector<bool> lossMask, int64_t roundTripMs) override;

private:
    /** The base calls this from inside UpdateFecRates, so the lock is already held. */
    int ProtectionRequest (const webrtc::FecProtectionParams* deltaParams, const webrtc::FecProtectionParams* keyParams,
                           uint32_t* sentVideoBps, uint32_t* sentNackBps, uint32_t* sentFecBps) override;

    std::mutex lock;
    webrtc::VCMProtectionCallback* protectionCallback = nullptr;
    bool fecEnabled = false;
    bool boostActive = false;
};

/** Gives every video send stream a VideoFecController. */
class VideoFecFactory final : public webrtc::FecControllerFactoryInterface
{
public:
    std::unique_ptr<webrtc::FecController> CreateFecController() override;
};
} // namespace corvane
