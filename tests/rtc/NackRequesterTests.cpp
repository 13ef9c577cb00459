// libwebrtc's own class of this name asks for a missing packet at once and only ten times,
// so these tests also fail if the linker picks that one.

#include <api/transport/field_trial_based_config.h>
#include <modules/video_coding/nack_requester.h>
#include <rtc_base/thread.h>

#include "support/Wait.h"

#include <gmock/gmock.h>

namespace corvane
{
namespace
{
using testing::ElementsAre;
using testing::IsEmpty;

// Serves as the requester's NACK sender and key frame sender at once, so each test reads the
// outcome from these fields.
struct NackRequesterTest : testing::Test, webrtc::NackSender, webrtc::KeyFrameRequestSender
{
    void SendNack (const std::vector<uint16_t>& batch, bool bufferingAllowed) override
    {
        requested.insert (requested.end(), batch.begin(), batch.end());
        wasBuffered = bufferingAllowed;
    }

    void RequestKeyFrame() override { ++keyFrameRequests; }

    void receive (std::initializer_list<uint16_t> packets)
    {
        for (const auto packet : packets)
            requester.OnReceivedPacket (packet, false);
    }

    // Runs the pass by hand and empties the list, so each call returns only what that pass asked
    // for.
    std::vector<uint16_t> requestsAfter (int milliseconds)
    {
        clock.AdvanceTimeMilliseconds (milliseconds);
        requester.ProcessNacks();
        return std::exchange (requested, {});
    }

    std::vector<uint16_t> requested;
    bool wasBuffered = false;
    int keyFrameRequests = 0;

    rtc::AutoThread thread;
    webrtc::SimulatedClock clock { 1'000'000 };
    webrtc::NackPeriodicProcessor processor;
    // Declared last, so that the thread, processor and clock it points to outlive it.
    webrtc::NackRequester requester { &thread, &processor, &clock, this, this, webrtc::FieldTrialBasedConfig() };
};

TEST_F (NackRequesterTest, AsksAfterEightyMillisecondsAndThenOncePerRoundTrip)
{
    // The numbers wrap after 65535, so the step from 65534 to 1 leaves 65535 and 0 missing.
    receive ({ 65533, 65534, 1 });
    EXPECT_THAT (requestsAfter (79), IsEmpty());
    EXPECT_THAT (requestsAfter (1), ElementsAre (65535, 0));
    EXPECT_FALSE (wasBuffered);

    // The result is how often the packet had been asked for: 0 was requested once.
    EXPECT_EQ (requester.OnReceivedPacket (0, false), 1);
    // The interval is 100 ms until UpdateRtt supplies a measured one.
    EXPECT_THAT (requestsAfter (99), IsEmpty());
    EXPECT_THAT (requestsAfter (1), ElementsAre (65535));

    requester.UpdateRtt (30);
    EXPECT_THAT (requestsAfter (30), ElementsAre (65535));
}

TEST_F (NackRequesterTest, ALaterPacketTriggersOnlyTheFirstRequest)
{
    receive ({ 1, 3 });

    // Packet 4 prompts the request for 2. Packet 5 comes another 200 ms later and adds none, as
    // the list, which is not emptied here, shows.
    for (const uint16_t packet : { 4, 5 })
    {
        clock.AdvanceTimeMilliseconds (200);
        receive ({ packet });
        EXPECT_THAT (requested, ElementsAre (2));
        EXPECT_TRUE (wasBuffered);
    }
}

TEST_F (NackRequesterTest, DoesNotAskForWhatWasRecoveredOrIsNoLongerNeeded)
{
    // The gaps are 2, 3, 4 and 6, since 5 was recovered; clearing up to 4 drops 2 and 3.
    receive ({ 1 });
    requester.OnReceivedPacket (5, /* key frame */ false, /* recovered */ true);
    requester.OnReceivedPacket (7, /* key frame */ true);
    requester.ClearUpTo (4);
    EXPECT_THAT (requestsAfter (80), ElementsAre (4, 6));
}

TEST_F (NackRequesterTest, ForgetsRecoveredPacketsTenThousandNumbersBack)
{
    receive ({ 1 });

    // With 10004 recovered, 4 is exactly 10000 back and still remembered, but 3 is forgotten and
    // requested.
    for (const uint16_t recovered : { 3, 4, 10004 })
        requester.OnReceivedPacket (recovered, /* key frame */ false, /* recovered */ true);

    receive ({ 6 });
    EXPECT_THAT (requestsAfter (80), ElementsAre (2, 3, 5));
}

TEST_F (NackRequesterTest, AJumpOfHalfTheRangeIsAheadOnlyTowardsTheLargerNumber)
{
    receive ({ 0, 32768 });
    EXPECT_EQ (keyFrameRequests, 1) << "32767 missing packets are too many to ask for";

    // From 32768, 0 is also half the range away but counts as behind, so it opens no new gap.
    receive ({ 0 });
    EXPECT_EQ (keyFrameRequests, 1);
    EXPECT_THAT (requestsAfter (80), IsEmpty());
}

TEST_F (NackRequesterTest, GivesUpAfterAHundredRequestsOrAThousandMissingPackets)
{
    receive ({ 1, 3 });
    size_t requests = 0;

    for (int i = 0; i < 120; ++i)
        requests += requestsAfter (100).size();

    EXPECT_EQ (requests, 100u);

    // Numbers 4 to 1003 make exactly 1000 missing packets. Adding 1005 makes 1001, which drops
    // them all for a key frame.
    receive ({ 1004 });
    EXPECT_EQ (requestsAfter (80).size(), 1000u);
    EXPECT_EQ (keyFrameRequests, 0);

    receive ({ 1006 });
    EXPECT_THAT (requestsAfter (1000), IsEmpty());
    EXPECT_EQ (keyFrameRequests, 1);
}

TEST_F (NackRequesterTest, ThePeriodicPassRunsByItself)
{
    receive ({ 1, 3 });

    // Nothing calls ProcessNacks here; the thread's own task must, and the kept list grows by one
    // request per round.
    for (const size_t requests : { 1u, 2u })
    {
        clock.AdvanceTimeMilliseconds (100);
        EXPECT_TRUE (test::waitUntil ([&] { return thread.ProcessMessages (0) && requested.size() == requests; }));
    }
}
} // namespace
} // namespace corvane
