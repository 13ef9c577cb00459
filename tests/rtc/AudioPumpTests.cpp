/*
 * Checks how audio passes between the bridge's two rings and libwebrtc's transport. Most tests
 * drive the pump by hand, one cycle at a time on a simulated clock, and play the device's part by
 * pushing to the capture ring and taking from the playout ring. The last two start a real
 * RtcAudioDevice and so depend on real threads and time.
 */
#include "audio/MeetingAudioBridge.h"
#include "platform/Threads.h"
#include "rtc/RtcAudioDevice.h"
#include "support/RefusedThreadStart.h"
#include "support/Wait.h"

#include <api/make_ref_counted.h>

#include <gmock/gmock.h>

namespace corvane
{
namespace
{
// Nanoseconds in a millisecond; the clock and the deadlines here count in nanoseconds.
constexpr int64_t ms = 1'000'000;

/** libwebrtc's side: plays a constant and keeps what it is sent. */
struct Transport final : webrtc::AudioTransport
{
    int32_t NeedMorePlayData (size_t frames, size_t, size_t, uint32_t, void* data, size_t& samples, int64_t*,
                              int64_t*) override
    {
        // Interleaved stereo: 16384 and -8192 out of 32768 are the 0.5 and -0.25 that the tests
        // look for in the playout ring.
        for (size_t i = 0; i < frames * 2; ++i)
            static_cast<int16_t*> (data)[i] = i % 2 == 0 ? 16384 : -8192;

        samples = frames * 2;
        ++pulls;
        return pullResult;
    }

    int32_t RecordedDataIsAvailable (const void* data, size_t frames, size_t, size_t, uint32_t, uint32_t delay, int32_t,
                                     uint32_t, bool, uint32_t&) override
    {
        const auto* samples = static_cast<const int16_t*> (data);
        sent.insert (sent.end(), samples, samples + frames * 2);
        delayMs = delay;
        return 0;
    }

    void PullRenderData (int, int, size_t, size_t, void*, int64_t*, int64_t*) override {}

    // Atomic because the device tests read it while the device's own pump is pulling.
    std::atomic<int> pulls = 0;
    int32_t pullResult = 0;
    std::vector<int16_t> sent;
    uint32_t delayMs = 0;
};

// A pump that is already live, playing and recording, with a clock that moves only in cycle() or
// by hand. The pump is declared last because it uses the bridge, the transport and the clock, and
// so must be destroyed before them.
struct AudioPumpTest : testing::Test
{
    AudioPumpTest()
    {
        bridge.epoch = 7;
        // Sixty seconds outlast the longest test, which moves the clock by about forty.
        bridge.leaseDeadlineNs = now + 60'000 * ms;
        bridge.live = true;
        pump.playing = pump.recording = true;
        pump.setTransport (&transport);
        pump.begin();
    }

    void cycle (int count = 1, int64_t intervalNs = ms)
    {
        for (int i = 0; i < count; ++i)
        {
            now += intervalNs;
            pump.cycle();
        }
    }

    // The 7 is the epoch set in the constructor; a frame of any other epoch is sent as silence.
    void capture (int frames, BridgeFrame frame = { 0.5f, 0.5f, 7 })
    {
        for (int i = 0; i < frames; ++i)
            bridge.captureRing.push (frame);
    }

    int64_t now = 100 * ms;
    MeetingAudioBridge bridge;
    Transport transport;
    AudioPump pump { bridge, [this] { return now; } };
};

TEST (PlayoutTarget, FollowsTheDevice)
{
    // Rate, block size, frames taken back to back (0: one block), target.
    const std::tuple<double, int, int, int> cases[] {
        { 48000, 128, 0, 404 },     { 48000, 512, 0, 788 },     { 48000, 0, 0, 277 },      { 96000, 4096, 0, 788 },
        { 44100, 128, 0, 416 },     { 44100, 512, 0, 834 },     { 48000, 512, 512, 788 },  { 48000, 128, 256, 532 },
        { 48000, 512, 1024, 1300 }, { 48000, 512, 4096, 1300 }, { 44100, 512, 1024, 1392 }
    };

    for (const auto& [rate, blockSize, backToBack, frames] : cases)
        EXPECT_EQ (playoutTargetFrames (rate, blockSize, backToBack), frames)
            << rate << " Hz, " << blockSize << ", " << backToBack;
}

TEST_F (AudioPumpTest, PullsOnlyWhileThePlayoutIsBelowItsTarget)
{
    // A failed pull must leave nothing in the ring, not even silence.
    transport.pullResult = -1;
    cycle();
    EXPECT_EQ (bridge.playoutRing.size(), 0u);

    transport.pullResult = 0;
    // One block of 480 already exceeds the target, so twenty cycles still pull just once.
    cycle (20);
    ASSERT_EQ (bridge.playoutRing.size(), 480u);
    EXPECT_THAT (bridge.playoutRing.peek (479), testing::FieldsAre (0.5f, -0.25f, 7u));

    // What the resampler holds counts as well: 400 + 4 meets the target of 404, while 400 + 3
    // falls short and fetches another 480, which makes 880.
    bridge.playoutRing.discard (480 - 400);
    bridge.playoutResamplerFill = 4;
    cycle();
    EXPECT_EQ (bridge.playoutBlocks, 1);

    bridge.playoutResamplerFill = 3;
    cycle();
    EXPECT_EQ (bridge.playoutRing.size(), 880u);
}

/** A driver that the sound server wakes once for two blocks takes both before the pump can look again. */
TEST_F (AudioPumpTest, KeepsADeviceThatRunsBlocksBackToBackFromRunningDry)
{
    constexpr int blockSize = 512;
    bridge.deviceBlockSize = blockSize;
    int64_t nextWakeNs = now;
    std::uint32_t highestFill = 0;

    const auto run = [&] (int64_t durationNs, int blocksPerWake)
    {
        for (const auto endNs = now + durationNs; now < endNs;)
        {
            cycle();
            highestFill = std::max (highestFill, bridge.playoutRing.size());

            if (now < nextWakeNs)
                continue;

            for (int block = 0; block < blocksPerWake; ++block)
            {
                // The blocks of one wake come 20 microseconds apart, far less than the millisecond
                // between two cycles, so the ring must hold both beforehand.
                bridge.beginBlock (now + block * 20'000);

                for (int i = 0; i < blockSize; ++i)
                    bridge.receive();
            }

            // Two blocks of 512 are 1024 frames, so the next wake is due 21.3 ms later.
            nextWakeNs += blocksPerWake * blockSize * 1000 * ms / 48000;
        }
    };

    // The first pair shows what the driver does.
    run (300 * ms, 2);
    // Underruns are forgiven while the pump is still learning the pattern.
    bridge.playoutUnderruns = 0;
    run (3000 * ms, 2);
    EXPECT_EQ (bridge.playoutUnderruns, 0);

    // Once the driver paces every block, the ring holds no more than one block needs.
    run (3000 * ms, 1);
    // The run before gives the target time to fall, so the peak is taken afresh.
    highestFill = 0;
    run (1000 * ms, 1);
    EXPECT_EQ (bridge.playoutUnderruns, 0);
    // The pump pulls only below 788, so one block of 480 can lift the ring to 1267 at most.
    EXPECT_LT (highestFill, 788u + 480u);
}

TEST_F (AudioPumpTest, WithoutADeviceItDrainsTheMeetingAtExactlyRealTime)
{
    bridge.active = false;

    // A sleep always overruns a little, and now and then by a lot.
    cycle (5000, ms * 106 / 100);
    // The three stretches last 5300, 248 and 4452 ms, ten seconds together, which is 1000 blocks
    // of 10 ms. The long gap has to be caught up with, or about 24 blocks would be missing.
    cycle (1, 248 * ms);
    cycle (4200, ms * 106 / 100);

    EXPECT_NEAR (transport.pulls, 1000, 1);
    EXPECT_EQ (bridge.playoutDiscards, transport.pulls * 480);
    EXPECT_EQ (bridge.playoutRing.size(), 0u);

    transport.pulls = 0;
    // A jump of thirty seconds is dropped instead: the 100 ms around it yield ten blocks, not
    // three thousand.
    cycle (1, 30'000 * ms);
    cycle (99);
    EXPECT_EQ (transport.pulls, 10) << "a suspension is not made up for";
}

TEST_F (AudioPumpTest, SendsWholeBlocksOfSafeSamples)
{
    bridge.inputLatencyMs = 3;
    bridge.outputLatencyMs = 5;
    // These four calls make 479 frames, one short of a block, so nothing may be sent yet.
    capture (1, { 1.5f, -1.5f, 7 });
    capture (1, { NAN, INFINITY, 7 });
    capture (1, { 0.5f, 0.5f, 6 });
    capture (476, { 0.5f, -0.25f, 7 });
    cycle();
    EXPECT_TRUE (transport.sent.empty());

    capture (1);
    cycle();
    ASSERT_EQ (transport.sent.size(), 960u);
    transport.sent.resize (8);
    // Excess is clipped, while NaN, infinity and the frame of epoch 6 become silence. The scale is
    // 32767 and fractions are cut off: 0.5 gives 16383.5, sent as 16383.
    EXPECT_THAT (transport.sent, testing::ElementsAre (32767, -32767, 0, 0, 0, 0, 16383, -8191));
    EXPECT_EQ (transport.delayMs, 28u);
}

TEST_F (AudioPumpTest, NeverSendsAudioLate)
{
    const std::pair<const char*, std::function<void (bool)>> obstacles[] {
        { "stall", [&] (bool on) { now += on ? 40 * ms : 0; } },
        { "lease over", [&] (bool on) { bridge.leaseDeadlineNs = on ? now : now + 1000 * ms; } },
        { "not recording", [&] (bool on) { pump.recording = ! on; } },
        { "no transport", [&] (bool on) { pump.setTransport (on ? nullptr : &transport); } },
    };

    for (const auto& [name, obstruct] : obstacles)
    {
        // Enough for two whole blocks, which would be sent if the obstacle failed to stop them.
        capture (1000);
        obstruct (true);
        cycle();
        obstruct (false);
        cycle();
        // The exchange also clears the count for the next obstacle.
        EXPECT_EQ (bridge.captureDiscards.exchange (0), 1000) << name;
    }

    EXPECT_TRUE (transport.sent.empty());
    // The stall of 40 ms plus the regular step of 1 ms; no other obstacle delays a cycle.
    EXPECT_EQ (bridge.pumpGapPeakUs, 41'000);
    EXPECT_EQ (bridge.pumpLateCycles, 1);
}

TEST (RtcAudioDevice, PumpsFromInitToTerminateAndCanStartAgain)
{
    MeetingAudioBridge bridge;
    Transport transport;
    const auto device = rtc::make_ref_counted<RtcAudioDevice> (bridge);
    device->RegisterAudioCallback (&transport);

    for (int run = 0; run < 2; ++run)
    {
        transport.pulls = 0;
        device->Init();
        // A repeated Init must do no harm, and one Terminate must still end it.
        device->Init();
        device->StartPlayout();
        EXPECT_TRUE (test::waitUntil ([&] { return transport.pulls >= 3; }));

        device->Terminate();
        EXPECT_FALSE (device->Initialized() || device->Playing());
    }

    uint16_t delayMs = 0;
    // Close to the top of the 16-bit result, where a sum that wrapped round would report almost no
    // delay.
    bridge.outputLatencyMs = 65530;
    device->PlayoutDelay (&delayMs);
    EXPECT_EQ (delayMs, 65535);
}

TEST (RtcAudioDevice, RefusesInitWhenItsPumpCannotStart)
{
    MeetingAudioBridge bridge;
    const auto device = rtc::make_ref_counted<RtcAudioDevice> (bridge);

    // Runs on a thread of its own, as the refusal is tied to a thread name that the test's main
    // thread should not keep.
    std::jthread (
        [&]
        {
            platform::setCurrentThreadName ("pump starter");
            {
                const test::RefusedThreadStart refusal ("pump starter", 1);
                EXPECT_EQ (device->Init(), -1);
                EXPECT_TRUE (refusal.happened());
                EXPECT_FALSE (device->Initialized());
            }

            // Once the refusal is out of scope the same device must start, so the failed attempt
            // may leave nothing behind.
            EXPECT_EQ (device->Init(), 0);
            EXPECT_TRUE (device->Initialized());
            device->Terminate();
        })
        .join();
}
} // namespace
} // namespace corvane
