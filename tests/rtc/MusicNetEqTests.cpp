/*
 * Plays a synthetic stereo tone through MusicNetEq and judges the sound that comes out. The
 * fixture is both ends: sendPacket encodes the next 10 ms, pull fetches 10 ms and advances the
 * simulated clock, and stream alternates the two at a chosen speed. What was pulled collects in
 * `heard`, where the tests measure level, pitch and continuity. The last test alone brings in a
 * second thread.
 */
#include "rtc/MusicNetEq.h"
#include "support/Tone.h"

#include <api/audio_codecs/L16/audio_decoder_L16.h>
#include <api/audio_codecs/audio_decoder_factory_template.h>
#include <system_wrappers/include/clock.h>

#include <gtest/gtest.h>

#include <numbers>

namespace corvane
{
namespace
{
using webrtc::NetEq;

constexpr int stereoType = 100, otherStereoType = 101, monoType = 102;
// A different tone on each side, so that mixed or swapped channels can be told.
constexpr double leftHertz = 1000.0, rightHertz = 3000.0;

/** Streams uncompressed packets through the buffer in simulated time, so that every sample is known. */
struct MusicNetEqTest : testing::Test
{
    MusicNetEqTest() { netEq.SetCodecs (codecs); }

    void sendPacket()
    {
        std::vector<uint8_t> payload;

        for (int i = 0; i < musicBlock::frames; ++i, ++framesSent)
        {
            for (const auto hertz : std::span (tones).first (codecs.at (payloadType).num_channels))
            {
                // The phase follows a count that never restarts, so the tone runs on smoothly
                // across packets, lost ones included.
                const auto phase = 2 * std::numbers::pi * hertz * (double) framesSent / 48000.0;
                const auto sample = (int) std::clamp (amplitude * 32768 * std::sin (phase), -32768.0, 32767.0);
                // L16 carries the high byte first: 0x1234 goes out as 0x12, 0x34.
                payload.insert (payload.end(), { (uint8_t) (sample >> 8), (uint8_t) sample });
            }
        }

        header.payloadType = (uint8_t) payloadType;
        ++header.sequenceNumber;

        // A lost packet still uses up its sequence number and timestamp, and that is how the
        // receiver notices the gap.
        if (! losing)
        {
            ASSERT_EQ (netEq.InsertPacket (header, payload), NetEq::kOK);
        }

        header.timestamp += musicBlock::frames;
    }

    // Fetches one block and appends it to `heard`. The clock moves by the 10 ms that 480 frames
    // last, and the frame must have its full shape even when the call reports failure.
    int pull (absl::optional<NetEq::Operation> forced = {})
    {
        int rate = 0;
        const int result = netEq.GetAudio (&frame, &muted, &rate, forced);
        clock.AdvanceTimeMilliseconds (10);

        EXPECT_TRUE (rate == 48000 && frame.sample_rate_hz_ == 48000 && frame.num_channels_ == 2
                     && frame.samples_per_channel_ == 480 && frame.speech_type_ != webrtc::AudioFrame::kUndefined);

        for (int i = 0; i < musicBlock::frames; ++i)
        {
            heard.left.push_back (frame.data()[2 * i] / 32768.0f);
            heard.right.push_back (frame.data()[2 * i + 1] / 32768.0f);
        }

        return result;
    }

    /** Afterwards `heard` holds just this stretch. The sender's clock runs `speed` times as fast as ours. */
    void stream (double seconds, double speed = 1.0)
    {
        heard = {};

        for (int block = 0; block < seconds * 100; ++block)
        {
            // The fraction is carried over, also into the next call of stream. At a speed of
            // 0.9995 one block in 2000 gets no packet; at 1.0005 one gets two. That is once every
            // twenty seconds.
            for (packetsDue += speed; packetsDue >= 1.0; --packetsDue)
                sendPacket();

            ASSERT_EQ (pull(), NetEq::kOK);
        }
    }

    const std::map<int, webrtc::SdpAudioFormat> codecs { { stereoType, { "L16", 48000, 2 } },
                                                         { otherStereoType, { "L16", 48000, 2 } },
                                                         { monoType, { "L16", 48000, 1 } } };
    const std::array<double, 2> tones { leftHertz, rightHertz };

    webrtc::SimulatedClock clock { 1'000'000 };
    MusicNetEq netEq { NetEq::Config(), webrtc::CreateAudioDecoderFactory<webrtc::AudioDecoderL16>(), &clock };
    webrtc::RTPHeader header;
    int payloadType = stereoType;
    double amplitude = 0.5, packetsDue = 0.0;
    int64_t framesSent = 0;
    bool losing = false, muted = false;
    webrtc::AudioFrame frame;
    test::StereoSamples heard;
};

/** The largest departure from the recurrence that a pure tone obeys: any cut, repeat or gap shows in it. */
double largestGlitch (const std::vector<float>& samples, double hertz)
{
    // For a pure tone, x[i] = 2 cos(w) x[i-1] - x[i-2] at any phase and level. Reading 1000 Hz at
    // 1002 with amplitude 0.5 leaves an error of only about 0.00003, whereas one sample skipped
    // near a zero crossing leaves about 0.065. The tests' limit of 0.002 lies between the two.
    const auto factor = 2 * std::cos (2 * std::numbers::pi * hertz / 48000.0);
    double largest = 0.0;

    for (size_t i = 2; i < samples.size(); ++i)
        largest = std::max (largest, std::abs (samples[i] - factor * samples[i - 1] + samples[i - 2]));

    return largest;
}

TEST_F (MusicNetEqTest, WaitsForThirtyMillisecondsAndThenPlaysBothSidesApartAtFullLevel)
{
    // The pulls find 0, 1 and 2 packets and stay muted; the one after the loop finds 3, which are
    // the 30 ms, and plays.
    for (int packets = 0; packets < 3; ++packets)
    {
        EXPECT_EQ (pull(), NetEq::kOK);
        EXPECT_TRUE (muted);
        EXPECT_FALSE (netEq.GetPlayoutTimestamp());
        sendPacket();
    }

    EXPECT_EQ (pull(), NetEq::kOK);
    EXPECT_FALSE (muted);

    stream (0.2);
    EXPECT_NEAR (test::toneAmplitude (heard.left, leftHertz), 0.5, 0.005);
    EXPECT_NEAR (test::toneAmplitude (heard.right, rightHertz), 0.5, 0.005);
    EXPECT_LT (test::toneAmplitude (heard.left, rightHertz), 0.001);
    EXPECT_LT (test::toneAmplitude (heard.right, leftHertz), 0.001);
}

struct DriftTest : MusicNetEqTest, testing::WithParamInterface<double>
{
};

TEST_P (DriftTest, FollowsTheSendersClockWithoutAGlitch)
{
    netEq.SetMinimumDelay (60); // room for the packet that the slow sender skips every twenty seconds
    // A first minute lets the speed settle, so that only the steady state is judged.
    stream (60, GetParam());
    const auto concealedBefore = netEq.GetLifetimeStatistics().concealed_samples;

    // Uncorrected, the buffer would gain or lose 60 ms in this time.
    stream (120, GetParam());

    EXPECT_NEAR (netEq.FilteredCurrentDelayMs(), netEq.TargetDelayMs() + 10, 12);
    // The pitch must be the sender's: 1000.5 Hz at a speed of 1.0005. The tolerance of 0.15 is too
    // narrow for an uncorrected 1000 Hz.
    EXPECT_NEAR (test::toneFrequency (heard.left), leftHertz * GetParam(), 0.15);
    EXPECT_LT (largestGlitch (heard.left, leftHertz), 0.002);
    EXPECT_LT (largestGlitch (heard.right, rightHertz), 0.002);
    EXPECT_EQ (netEq.GetLifetimeStatistics().concealed_samples, concealedBefore);
}

INSTANTIATE_TEST_SUITE_P (SlowAndFast, DriftTest, testing::Values (0.9995, 1.0005));

TEST_F (MusicNetEqTest, ShedsABacklogByPitchAloneAndAtMostTwoPerMille)
{
    // 300 ms arrive at once, far more than the buffer needs.
    for (int i = 0; i < 30; ++i)
        sendPacket();

    // From 1 to 1.002 takes ten seconds.
    stream (4);
    stream (2);
    const auto hertzBefore = test::toneFrequency (heard.left);
    stream (2);
    // The speed rises by 0.0002 a second, so two stretches that begin two seconds apart differ by
    // 0.0004, or 0.4 Hz.
    EXPECT_NEAR (test::toneFrequency (heard.left) - hertzBefore, leftHertz * 0.0004, 0.05);

    // Thirteen seconds in, the ramp is over and the speed stays at its limit.
    stream (5);
    const auto delayBefore = netEq.FilteredCurrentDelayMs();
    stream (20);

    EXPECT_NEAR (test::toneFrequency (heard.left), leftHertz * 1.002, 0.05);
    // Twenty seconds at 0.002 too fast use up 40 ms.
    EXPECT_NEAR (delayBefore - netEq.FilteredCurrentDelayMs(), 40, 5);
    EXPECT_LT (largestGlitch (heard.left, leftHertz), 0.002);
    EXPECT_EQ (netEq.GetLifetimeStatistics().removed_samples_for_acceleration, 0u);
}

TEST_F (MusicNetEqTest, TimestampsAndBufferSizeDescribeWhatIsHeardAcrossTheWrap)
{
    // The timestamp wraps after 100 packets. The first half second sends 50, so the wrap falls in
    // the middle of the loop.
    header.timestamp = (uint32_t) -48000;
    stream (0.5);

    for (int block = 0; block < 100; ++block)
    {
        const auto previousEnd = netEq.GetPlayoutTimestamp().value();
        stream (0.01);
        const auto end = netEq.GetPlayoutTimestamp().value();

        // Each block starts exactly where the one before ended, so no time is skipped or told
        // twice.
        ASSERT_EQ (frame.timestamp_, previousEnd);
        // The difference is taken in 32 bits, which keeps it right across the wrap. It may be off
        // by one because the playing speed varies slightly.
        ASSERT_NEAR ((int32_t) (end - previousEnd), 480, 1);
        ASSERT_FALSE (frame.packet_infos_.empty());
        // The header already holds the timestamp of the next packet, so the distance from the end
        // of playout is the audio still waiting, at 48 frames per millisecond.
        ASSERT_NEAR (netEq.CurrentNetworkStatistics().current_buffer_size_ms, (header.timestamp - end) / 48.0, 1.5);
    }
}

TEST_F (MusicNetEqTest, ConcealsLostPacketsWithoutStartingOver)
{
    stream (1);
    losing = true;
    // Loses two packets.
    stream (0.02);
    losing = false;

    for (int block = 0; block < 20; ++block)
    {
        stream (0.01);
        // Starting over would mute whole blocks while the buffer fills again; concealment keeps
        // each one well above silence.
        EXPECT_GT (test::peak (heard.left), 0.2f);
    }

    EXPECT_GT (netEq.GetLifetimeStatistics().concealed_samples, 0u);
}

TEST_F (MusicNetEqTest, OvershootClipsRatherThanWraps)
{
    amplitude = 100.0; // a full-scale square wave, whose edges ring in the resampler
    stream (0.5);
    stream (0.1);
    // The fundamental of a square wave is 4 / pi, about 1.27, times its height. Samples that
    // wrapped round would pull it down.
    EXPECT_NEAR (test::toneAmplitude (heard.left, leftHertz), 4 / std::numbers::pi, 0.03);
}

TEST_F (MusicNetEqTest, StartsOverAfterEveryUpsetAndPlaysAgain)
{
    // Each entry disturbs a stream that is playing, in a way that must discard the playout
    // position.
    const std::pair<const char*, std::function<void()>> upsets[] {
        { "flush", [&] { netEq.FlushBuffers(); } },
        { "forced operation", [&] { EXPECT_EQ (pull (NetEq::Operation::kExpand), NetEq::kFail); } },
        { "no frame", [&] { EXPECT_EQ (netEq.GetAudio (nullptr, nullptr, nullptr, {}), NetEq::kFail); } },
        { "new payload type",
          [&]
          {
              // The format is the same as before, but the new type alone is enough to start over.
              payloadType = otherStereoType;
              stream (0.01);
              EXPECT_TRUE (muted);
          } },
        { "mono",
          [&]
          {
              payloadType = monoType;
              sendPacket();
              EXPECT_EQ (pull(), NetEq::kFail);
              EXPECT_TRUE (muted);
              // Back to stereo, or the streams that follow would fail as well.
              payloadType = stereoType;
          } },
        { "codec removed",
          [&]
          {
              netEq.RemoveAllPayloadTypes();
              netEq.SetCodecs (codecs);
          } },
    };

    stream (0.3);

    for (const auto& [name, upset] : upsets)
    {
        SCOPED_TRACE (name);
        netEq.SetCodecs (codecs); // as every renegotiation does; it must not disturb
        // Shows that sound was playing, so that a missing timestamp below can only be the upset's
        // doing.
        ASSERT_TRUE (netEq.GetPlayoutTimestamp());

        upset();
        EXPECT_FALSE (netEq.GetPlayoutTimestamp());

        // Covers the wait for the buffer to fill; only the next stretch is measured.
        stream (0.3);
        stream (0.1);
        EXPECT_NEAR (test::toneAmplitude (heard.right, rightHertz), 0.5, 0.01);
    }
}

// Under the sanitizers this finds unguarded state; without them, a lock taken in the wrong order.
TEST_F (MusicNetEqTest, MayBeInspectedAndFlushedWhileItPlays)
{
    // Declared before the streaming starts and stopped and joined on leaving the test, while the
    // fixture is still alive.
    const std::jthread inspector (
        [this] (const std::stop_token& stop)
        {
            for (int round = 1; ! stop.stop_requested(); ++round)
            {
                webrtc::NetEqNetworkStatistics statistics;
                netEq.NetworkStatistics (&statistics);
                netEq.FilteredCurrentDelayMs();
                netEq.GetOperationsAndState();
                netEq.GetPlayoutTimestamp();
                netEq.SetCodecs (codecs);

                // Flushing only now and then lets the buffer fill and play in between, so that the
                // calls also meet a running stream.
                if (round % 50 == 0)
                    netEq.FlushBuffers();

                std::this_thread::yield();
            }
        });

    // Each pull must still succeed, although any of them may follow a flush.
    stream (10);
}
} // namespace
} // namespace corvane
