/*
 * Hands each request for a jitter buffer to a new MusicNetEq, which the caller owns, with
 * configuration, decoders and clock passed through unchanged.
 */
#include "rtc/MusicNetEqFactory.h"

#include "rtc/MusicNetEq.h"

namespace corvane
{
std::unique_ptr<webrtc::NetEq>
MusicNetEqFactory::CreateNetEq (const webrtc::NetEq::Config& config,
                                const rtc::scoped_refptr<webrtc::AudioDecoderFactory>& decoders,
                                webrtc::Clock* clock) const
{
    return std::make_unique<MusicNetEq> (config, decoders, clock);
}
} // namespace corvane
