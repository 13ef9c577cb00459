#pragma once

#include <api/neteq/neteq_factory.h>

namespace corvane
{
/** Gives every received audio stream a MusicNetEq as its jitter buffer. */
class MusicNetEqFactory final : public webrtc::NetEqFactory
{
public:
    std::unique_ptr<webrtc::NetEq> CreateNetEq (const webrtc::NetEq::Config&,
                                                const rtc::scoped_refptr<webrtc::AudioDecoderFactory>&,
                                                webrtc::Clock*) const override;
};
} // namespace corvane
