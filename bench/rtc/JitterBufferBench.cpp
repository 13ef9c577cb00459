/*
 * Times the receiving side one block at a time: a packet goes into the jitter buffer and a block
 * of sound comes out. The packets are encoded before the timed loop and used in rotation, and the
 * simulated clock moves only when the loop moves it, so no waiting is measured.
 */
#include "rtc/CodecFactories.h"
#include "rtc/MusicNetEq.h"
#include "support/Tone.h"

#include <rtc_base/logging.h>
#include <system_wrappers/include/clock.h>

#include <benchmark/benchmark.h>

namespace corvane
{
namespace
{
constexpr int payloadType = 111;

std::vector<rtc::Buffer> encodeOneSecond (const webrtc::SdpAudioFormat& format)
{
    const auto encoder = makeMusicEncoderFactory()->MakeAudioEncoder (payloadType, format, {});
    std::vector<int16_t> samples;

    // The right channel is inverted and half as loud, so the encoder has two different channels to
    // code.
    for (const auto sample : test::sine (440.0, 0.5, musicBlock::sampleRateHz))
        samples.insert (samples.end(), { (int16_t) (sample * 32767), (int16_t) (sample * -16384) });

    std::vector<rtc::Buffer> packets (samples.size() / musicBlock::samples);

    for (uint32_t i = 0; i < packets.size(); ++i)
        encoder->Encode (i * musicBlock::frames, { &samples[i * musicBlock::samples], musicBlock::samples },
                         &packets[i]);

    return packets;
}

/** What one participant costs the audio pump every 10 ms: buffering, decoding and resampling a packet. */
void receiveOneBlock (benchmark::State& state)
{
    rtc::LogMessage::LogToDebug (rtc::LS_NONE);
    const auto format = makeMusicEncoderFactory()->GetSupportedEncoders().front().format;
    const auto packets = encodeOneSecond (format);

    webrtc::SimulatedClock clock (1'000'000);
    MusicNetEq netEq ({}, makeMusicDecoderFactory(), &clock);
    netEq.RegisterPayloadType (payloadType, format);

    webrtc::RTPHeader header;
    header.payloadType = payloadType;
    webrtc::AudioFrame frame;

    for ([[maybe_unused]] auto iteration : state)
    {
        // With 100 packets, sequence number 100 brings packet 0 again, while the timestamp still
        // advances by one block, as in an unbroken stream.
        netEq.InsertPacket (header, packets[header.sequenceNumber++ % packets.size()]);
        netEq.GetAudio (&frame, nullptr, nullptr, {});
        header.timestamp += musicBlock::frames;
        clock.AdvanceTimeMilliseconds (musicBlock::durationMs);
    }

    // The first few blocks may be silent while the buffer fills, so a shorter run is not judged.
    if (state.iterations() > 3 && frame.muted())
        state.SkipWithError ("nothing was played");
}

BENCHMARK (receiveOneBlock)->Unit (benchmark::kMicrosecond)->MinTime (1.0);
} // namespace
} // namespace corvane
