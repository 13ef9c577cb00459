/*
 * Checks the engine when its instrument comes from captured sound instead of the card: with no
 * sound server, with an identifier that leads nowhere, and with a server that freezes and then
 * dies. In each case the card must keep running with the voice alone. The capture's failure is
 * reported through its own message and flag, not as a failure of start().
 */
#include "RealtimeGuard.h"
#include "audio/capture/CaptureSource.h"
#include "support/EngineRig.h"
#include "support/SoundServer.h"

#include <gmock/gmock.h>

#include <csignal>

namespace corvane::test
{
namespace
{

using testing::StartsWith;

/** The card is turned by hand here, so that it outlives the sound server. */
struct Captured : testing::Test, EngineRig
{
    Captured()
    {
        // The same level is on all the card's channels, so one that stood in for the capture would
        // raise the output above the voice alone.
        input = [] (int, std::int64_t) { return 0.5f; };
        engine.controls.monitorInputs = true;
    }

    void expectTheVoiceAlone()
    {
        EXPECT_TRUE (engine.started());
        // 0.5 * 0.35 * 0.7 gives 0.1225, read from the last sample of the block.
        EXPECT_FLOAT_EQ (run().left.back(), 0.5f * 0.35f * 0.7f);
    }
};

TEST_F (Captured, WithoutASoundServerTheReasonIsGivenAndTheCardDoesNotStandIn)
{
    const ScopedVariable noServer ("PULSE_SERVER", "unix:/nonexistent");

    // The last identifier lacks the number after its final colon, so it is refused for its form
    // and not for the missing server.
    for (const auto& [id, reason] : { std::pair { "corvane:system", "Для системного звука нужен" },
                                      { "corvane:winapp:12:5", "Для захвата программы нужен" },
                                      { "corvane:winapp:12:", "Выбранный источник звука недоступен" } })
    {
        engine.stop();
        EXPECT_THAT (engine.selectCaptureSource (id).toStdString(), StartsWith (reason));

        ASSERT_EQ (start(), "");
        EXPECT_THAT (engine.captureMessage().toStdString(), StartsWith (reason));
        EXPECT_THAT (engine.statusLine().toStdString(), testing::EndsWith (" · источник захвата недоступен"));
        expectTheVoiceAlone();
    }

    // Choosing no capture clears the failure left by the last round.
    EXPECT_EQ (engine.selectCaptureSource (noCaptureId), "");
    EXPECT_FALSE (engine.captureFailed());
}

TEST_F (Captured, WithASoundServerAnIdentifierOfNoRunningApplicationIsOneThatHasGone)
{
    const SoundServer server;

    // With a server present, selecting such an identifier succeeds and the failure appears only at
    // the start, the same for an incomplete, an unmatched and an unknown one.
    for (const auto* id : { "corvane:winapp:12:", "corvane:winapp:4294967295:5", "corvane:elsewhere" })
    {
        engine.stop();
        EXPECT_EQ (engine.selectCaptureSource (id), "") << id;

        ASSERT_EQ (start(), "");
        EXPECT_EQ (engine.captureMessage().toStdString(),
                   "Не удалось подготовить выбранный звук: Selected audio application closed or restarted. "
                   "Open it and select it again. (0x80070490)")
            << id;
        EXPECT_TRUE (engine.captureFailed());
        expectTheVoiceAlone();
    }
}

TEST_F (Captured, FollowsTheCardsFormatAndNeverHoldsUpTheBlock)
{
    const SoundServer server;
    engine.selectCaptureSource (systemCaptureId);
    ASSERT_EQ (start(), "");
    ASSERT_TRUE (engine.captureRunning());

    // The bridge's latency tells whether a block used the capture, whose buffer is the slowest path by far.
    run();
    const int withCapture = engine.bridge.inputLatencyMs;
    // The capture was prepared for the old block size, so the first block after the restart goes
    // without it. The poll prepares it again, and the next block has it back, with more latency
    // than before because its blocks are longer.
    card.restart (48000.0, 256);
    run();
    EXPECT_LT (engine.bridge.inputLatencyMs, withCapture);
    EXPECT_FALSE (engine.pollStatus().changed);
    run();
    EXPECT_GT (engine.bridge.inputLatencyMs, withCapture);

    ASSERT_TRUE (waitUntil ([&] { return engine.capturedFrames() > 4800; }));
    // A stopped process keeps its connections open but answers nothing, so a callback that waited
    // for the server would hang here. The 50 blocks must pass without a heap call or a blocking
    // lock.
    kill (server.process().id(), SIGSTOP);

    const auto violations = countRealtimeViolations (
        [&]
        {
            for (int block = 0; block < 50; ++block)
                engine.audioDeviceIOCallbackWithContext (nullptr, 0, nullptr, 0, 256, {});
        });

    EXPECT_EQ (violations.heapCalls + violations.blockingLocks, 0);

    server.process().kill();
    EXPECT_TRUE (waitUntil ([&] { return engine.pollStatus().changed; }));
    EXPECT_THAT (engine.captureMessage().toStdString(), StartsWith ("Источник захвата недоступен."));
    expectTheVoiceAlone();
}

} // namespace
} // namespace corvane::test
