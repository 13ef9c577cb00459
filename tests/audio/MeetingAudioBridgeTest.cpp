/*
 * Tests the bridge that carries audio between the device's callback and the meeting, with the test
 * playing both sides on a clock it moves by hand. Sent samples go through the capture ring, and
 * frames from the playout ring come back through receive(). Both rings hold frames at 48000, so
 * another device rate is converted on the way. Each frame bears the epoch in which it was made,
 * and raising the epoch makes all earlier ones stale.
 */
#include "audio/MeetingAudioBridge.h"
#include "support/Tone.h"

#include <gmock/gmock.h>

#include <limits>

namespace corvane::test
{
namespace
{

constexpr std::int64_t millisecond = 1'000'000;

struct Bridge : testing::Test
{
    Bridge()
    {
        bridge.leaseDeadlineNs = now + 1000 * millisecond;
        bridge.live = true;
    }

    // Moves the clock before it begins the block; the result tells whether the meeting's stream
    // still runs.
    bool nextBlock (std::int64_t afterMs = 3) { return bridge.beginBlock (now += afterMs * millisecond); }

    // The right channel is the negative of the left, so swapped channels would show.
    void queuePlayout (int frames, float value = 0.5f)
    {
        while (frames-- > 0)
            bridge.playoutRing.push ({ value, -value, bridge.epoch });
    }

    void receive (int frames)
    {
        while (frames-- > 0)
            bridge.receive();
    }

    std::vector<float> takeSent()
    {
        std::vector<float> left;

        while (const auto frame = bridge.captureRing.pop())
            left.push_back (frame->left);

        return left;
    }

    MeetingAudioBridge bridge;
    std::int64_t now = 5000 * millisecond;
};

TEST_F (Bridge, ALapsedLeaseEndsTheStreamOnceAndNothingStaleIsHeard)
{
    queuePlayout (3);
    ASSERT_TRUE (nextBlock());
    EXPECT_EQ (bridge.receive().right, -0.5f);

    // The deadline is 1 ms away and the next block 3 ms. The second late block must not raise the
    // epoch again.
    bridge.leaseDeadlineNs = now + millisecond;
    EXPECT_FALSE (nextBlock());
    EXPECT_FALSE (nextBlock());
    EXPECT_EQ (bridge.epoch, 1u);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (bridge.receive().left, 0.0f);

    // Of three frames one was heard, so two are discarded. The silence that follows is no
    // underrun, since the stream has ended.
    EXPECT_EQ (bridge.playoutDiscards, 2);
    EXPECT_EQ (bridge.playoutUnderruns, 0);
}

TEST_F (Bridge, UnderrunsCountOnlyWhilePlayoutFlowsAndAStallDropsTheBacklog)
{
    nextBlock();
    // Nothing has been played yet, so an empty ring is not counted. Later, four frames for ten
    // requests make six underruns.
    receive (10);
    EXPECT_EQ (bridge.playoutUnderruns, 0);

    queuePlayout (4);
    receive (10);
    EXPECT_EQ (bridge.playoutUnderruns, 6);

    queuePlayout (100);
    // A gap of 40 ms still keeps the backlog and one of 41 ms drops it. The silence afterwards is
    // not counted until playout flows again.
    nextBlock (40);
    EXPECT_EQ (bridge.playoutRing.size(), 100u);
    nextBlock (41);
    receive (10);
    EXPECT_EQ (bridge.playoutDiscards, 100);
    EXPECT_EQ (bridge.playoutUnderruns, 6);

    // The reader resets the maximum by taking it, while the peak keeps the longest gap.
    EXPECT_EQ (bridge.callbackGapMaxUs.exchange (0), 41'000);
    nextBlock (2);
    EXPECT_EQ (bridge.callbackGapMaxUs, 2000);
    EXPECT_EQ (bridge.callbackGapPeakUs, 41'000);
}

TEST_F (Bridge, MeasuresTheBlocksThatTheDriverRunsBackToBackOverTheLastSecondOrTwo)
{
    // The loops below last longer than the lease of one second.
    bridge.leaseDeadlineNs = now + 60'000 * millisecond;
    bridge.deviceBlockSize = 512; // 10.7 ms

    for (int i = 0; i < 10; ++i)
        nextBlock (11);

    EXPECT_EQ (bridge.backToBackFrames, 512);

    // Five milliseconds apart is still paced by the device.
    for (int i = 0; i < 10; ++i)
    {
        nextBlock (16);
        nextBlock (6);
    }

    EXPECT_EQ (bridge.backToBackFrames, 512);

    for (int i = 0; i < 10; ++i)
    {
        // Two blocks at the same instant must be covered together, so the measure doubles to 1024.
        nextBlock (21);
        nextBlock (0);
    }

    EXPECT_EQ (bridge.backToBackFrames, 1024);

    // 100 blocks of 11 ms are 1.1 s. The old peak survives the first such stretch and is gone
    // after the second.
    for (int i = 0; i < 100; ++i)
        nextBlock (11);

    EXPECT_EQ (bridge.backToBackFrames, 1024);

    for (int i = 0; i < 100; ++i)
        nextBlock (11);

    EXPECT_EQ (bridge.backToBackFrames, 512);
}

TEST_F (Bridge, SendsOnlySafeSamplesAndCountsWhatDoesNotFit)
{
    for (const float sample :
         { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0f, -3.0f, 0.25f })
        bridge.send (sample, sample);

    EXPECT_THAT (takeSent(), testing::ElementsAre (0.0f, 0.0f, 1.0f, -1.0f, 0.25f));

    // The ring was emptied above and holds 2048 frames, so two of the 2050 do not fit.
    for (int i = 0; i < 2050; ++i)
        bridge.send (0.0f, 0.0f);

    EXPECT_EQ (bridge.captureOverflows, 2);
}

TEST_F (Bridge, A44100DeviceCrossesBothWaysAtTheRightPitchAndTheStatedDelay)
{
    bridge.deviceRate = 44100.0;
    nextBlock();
    const auto played = sine (1000.0, 0.5, 44100, 44100.0);
    std::vector<float> sent, returned;

    // The meeting hands every frame straight back.
    for (size_t start = 0; start < played.size(); start += 147)
    {
        for (size_t i = 0; i < 147; ++i)
            bridge.send (played[start + i], 0.0f);

        ASSERT_EQ (bridge.captureRing.size(), 160u);

        while (const auto frame = bridge.captureRing.pop())
        {
            sent.push_back (frame->left);
            bridge.playoutRing.push (*frame);
        }

        for (size_t i = 0; i < 147; ++i)
            returned.push_back (bridge.receive().left);
    }

    // Compared with the ideal tone, sample by sample, a wrong delay or a seam between two blocks shows.
    const auto worstError = [] (const std::vector<float>& samples, double rate, double delayMs)
    {
        double worst = 0.0;

        // At 1000 Hz a delay of 1 ms is one whole cycle, so the delay in milliseconds is
        // subtracted as it stands. The first 500 samples are skipped to leave out the onset.
        for (size_t i = 500; i < samples.size(); ++i)
            worst = std::max (worst, std::abs (samples[i] - 0.5 * std::sin (2 * M_PI * (1000.0 * i / rate - delayMs))));

        return worst;
    };

    // One sample of delay more or less would be an error of 0.07.
    EXPECT_LT (worstError (sent, 48000.0, bridge.conversionDelayMs()), 0.07);
    EXPECT_LT (worstError (returned, 44100.0, 2 * bridge.conversionDelayMs()), 0.07);
    EXPECT_NEAR (toneAmplitude (returned, 1000.0, 44100.0), 0.5, 0.002);

    // The comparison above cannot see an error of whole cycles, but the onset can. The tone passes
    // 0.1 at its second sample, hence the 2.
    const auto onset = std::ranges::find_if (sent, [] (float sample) { return sample > 0.1f; }) - sent.begin();
    EXPECT_NEAR ((double) onset, 48.0 * bridge.conversionDelayMs() + 2, 1.5) << "whole cycles of delay";
    EXPECT_EQ (bridge.playoutUnderruns, 0);
}

TEST_F (Bridge, At44100TheFillAndTheUnderrunsAreCountedIn48000Frames)
{
    bridge.deviceRate = 44100.0;
    nextBlock();
    // One frame short of two conversions. The first takes 160 frames; the second finds 159, leaves
    // them in the ring and counts all 160 as missing.
    queuePlayout (160 + 159);

    receive (1);
    EXPECT_EQ (bridge.playoutResamplerFill, 159);
    receive (146);
    EXPECT_EQ (bridge.playoutResamplerFill, 0);

    receive (147);
    EXPECT_EQ (bridge.playoutUnderruns, 160);
    EXPECT_EQ (bridge.playoutRing.size(), 159u);
}

TEST_F (Bridge, ANewEpochForgetsWhatTheResamplersHold)
{
    bridge.deviceRate = 44100.0;
    nextBlock();
    queuePlayout (320);
    receive (50);

    // 147 of these are converted and 53 wait for the next conversion. Were they or the filter's
    // history kept, the silence sent after the new epoch would not come out as zeros.
    for (int i = 0; i < 200; ++i)
        bridge.send (0.5f, 0.5f);

    takeSent();
    ++bridge.epoch;

    for (int i = 0; i < 147; ++i)
    {
        bridge.send (0.0f, 0.0f);
        ASSERT_EQ (bridge.receive().left, 0.0f);
    }

    EXPECT_THAT (takeSent(), testing::AllOf (testing::SizeIs (160), testing::Each (0.0f)));
}

TEST_F (Bridge, TheNoteOnCountWrapsPastZero)
{
    bridge.noteOnCount[60] = std::numeric_limits<std::uint32_t>::max();
    // Adding one to the largest value gives zero, which is skipped, so the count goes on at 1.
    bridge.noteStruck (60, 1);
    EXPECT_EQ (bridge.noteOnCount[60], 1u);
}

} // namespace
} // namespace corvane::test
