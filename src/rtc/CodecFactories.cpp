/*
 * Builds the factories through which libwebrtc offers codecs and creates encoders and decoders.
 * The audio pair shares musicCodec() as its one advertised format, while MusicOpus replaces
 * encoder settings that the negotiated format would otherwise decide. The video pair uses
 * libwebrtc's VP8 adapters as they are.
 */
#include "rtc/CodecFactories.h"

#include "rtc/MusicBlock.h"

#include <api/audio_codecs/audio_decoder_factory_template.h>
#include <api/audio_codecs/audio_encoder_factory_template.h>
#include <api/audio_codecs/opus/audio_decoder_opus.h>
#include <api/audio_codecs/opus/audio_encoder_opus.h>
#include <api/video_codecs/video_decoder_factory_template.h>
#include <api/video_codecs/video_decoder_factory_template_libvpx_vp8_adapter.h>
#include <api/video_codecs/video_encoder_factory_template.h>
#include <api/video_codecs/video_encoder_factory_template_libvpx_vp8_adapter.h>

namespace corvane
{
namespace
{
constexpr int musicBitrateBps = 128000;
constexpr int minMusicBitrateBps = 32000;

webrtc::AudioCodecSpec musicCodec()
{
    // These parameters are what this side announces in SDP: "stereo" asks the peer for two
    // channels, and "sprop-stereo" says that this side is likely to send two.
    const webrtc::SdpAudioFormat format ("opus", musicBlock::sampleRateHz, musicBlock::channels,
                                         { { "stereo", "1" },
                                           { "sprop-stereo", "1" },
                                           { "minptime", std::to_string (musicBlock::durationMs) },
                                           { "useinbandfec", "1" },
                                           { "usedtx", "0" },
                                           { "maxaveragebitrate", std::to_string (musicBitrateBps) } });

    // The last three arguments are the default, lowest and highest bit rate, so the default of
    // 128000 is also the ceiling.
    webrtc::AudioCodecInfo info (musicBlock::sampleRateHz, musicBlock::channels, musicBitrateBps, minMusicBitrateBps,
                                 musicBitrateBps);
    info.allow_comfort_noise = false;
    info.supports_network_adaption = true;

    return { format, info };
}

// The factory template calls these functions by name on the type it is given, so hiding the base's
// static versions is enough; creating the encoder is inherited.
struct MusicOpus : webrtc::AudioEncoderOpus
{
    static void AppendSupportedEncoders (std::vector<webrtc::AudioCodecSpec>* specs)
    {
        specs->push_back (musicCodec());
    }

    static absl::optional<Config> SdpToConfig (const webrtc::SdpAudioFormat& format)
    {
        // The base still refuses a format that is not valid Opus, and that empty result is passed
        // on untouched.
        auto config = AudioEncoderOpus::SdpToConfig (format);

        if (config)
        {
            // Overriding after the parse makes the peer's parameters lose: a requested
            // maxaveragebitrate of 64000 still ends as 128000.
            config->frame_size_ms = musicBlock::durationMs;
            config->supported_frame_lengths_ms = { musicBlock::durationMs };
            config->application = Config::ApplicationMode::kAudio;
            config->dtx_enabled = false;
            config->fec_enabled = true;
            config->bitrate_bps = musicBitrateBps;
        }

        return config;
    }
};

struct MusicOpusDecoder : webrtc::AudioDecoderOpus
{
    static void AppendSupportedDecoders (std::vector<webrtc::AudioCodecSpec>* specs)
    {
        specs->push_back (musicCodec());
    }
};
} // namespace

rtc::scoped_refptr<webrtc::AudioEncoderFactory> makeMusicEncoderFactory()
{
    return webrtc::CreateAudioEncoderFactory<MusicOpus>();
}

rtc::scoped_refptr<webrtc::AudioDecoderFactory> makeMusicDecoderFactory()
{
    return webrtc::CreateAudioDecoderFactory<MusicOpusDecoder>();
}

std::unique_ptr<webrtc::VideoEncoderFactory> makeCameraEncoderFactory()
{
    return std::make_unique<webrtc::VideoEncoderFactoryTemplate<webrtc::LibvpxVp8EncoderTemplateAdapter>>();
}

std::unique_ptr<webrtc::VideoDecoderFactory> makeCameraDecoderFactory()
{
    return std::make_unique<webrtc::VideoDecoderFactoryTemplate<webrtc::LibvpxVp8DecoderTemplateAdapter>>();
}
} // namespace corvane
