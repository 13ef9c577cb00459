#pragma once

#include <api/audio_codecs/audio_decoder_factory.h>
#include <api/audio_codecs/audio_encoder_factory.h>
#include <api/scoped_refptr.h>
#include <api/video_codecs/video_decoder_factory.h>
#include <api/video_codecs/video_encoder_factory.h>

#include <memory>

// The meeting's whole codec choice: stereo Opus for sound and VP8 for pictures. Nothing else is offered or accepted.

namespace corvane
{
/** Opus at 48 kHz and 128 kbit/s in 10 ms frames, with in-band FEC and without DTX, whatever the peer asks for. */
rtc::scoped_refptr<webrtc::AudioEncoderFactory> makeMusicEncoderFactory();
rtc::scoped_refptr<webrtc::AudioDecoderFactory> makeMusicDecoderFactory();

std::unique_ptr<webrtc::VideoEncoderFactory> makeCameraEncoderFactory();
std::unique_ptr<webrtc::VideoDecoderFactory> makeCameraDecoderFactory();
} // namespace corvane
