/*
 * Runs the engine in a meeting with an effect on the voice, hosted outside the audio callback, and
 * follows what is sent: first the shaped voice with the instrument, then, once the effect has
 * crashed, the instrument alone.
 */
#include "RealtimeGuard.h"
#include "support/EngineRig.h"
#include "support/TestPlugins.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

TEST (EnginePlugin, ShapesItsSourceAddsItsLatencyAndFailsAlone)
{
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    EngineRig rig;
    auto& engine = rig.engine;
    float voice = 0.4f;
    rig.input = [&] (int channel, std::int64_t) { return channel == 0 ? voice : 0.1f; };
    rig.joinMeeting();

    const auto state = testEffectState ({ .gain = 0.5f, .latency = 704, .fault = TestFault::crash });
    ASSERT_EQ (engine.synth.load (SynthChain::voice, testEffect(), state), "");
    ASSERT_EQ (rig.start(), "");

    // The effect's answer arrives some blocks late, so blocks are run until the last sample sent
    // has the level. For a voice of 0.4 at gain 0.5 plus 0.1 that is 0.35 * 0.3 = 0.105.
    const auto sends = [&] (float level)
    {
        return waitUntil (
            [&]
            {
                rig.run();
                waitForPluginHosts();
                return std::abs (rig.sent.left.back() - 0.35f * level) < 1.0e-6f;
            });
    };

    EXPECT_TRUE (sends (0.2f + 0.1f));
    // 704 + 2 * 128 = 960 samples, which are 20 ms at 48000.
    EXPECT_EQ (engine.bridge.inputLatencyMs, 20) << "its own 704 samples and two blocks to its host and back";
    EXPECT_FALSE (engine.pluginFailed());

    const auto violations =
        countRealtimeViolations ([&] { engine.audioDeviceIOCallbackWithContext (nullptr, 0, nullptr, 0, 128, {}); });
    EXPECT_EQ (violations.heapCalls + violations.blockingLocks, 0);

    // The effect works at 0.4 and crashes at 1.0. The unprocessed voice must not take its place,
    // and the engine itself has nothing to report.
    voice = 1.0f;
    rig.run();
    EXPECT_TRUE (waitUntil ([&] { return engine.pluginFailed(); }));
    EXPECT_TRUE (sends (0.1f));
    EXPECT_EQ (engine.pollStatus().message, "");
}

} // namespace
} // namespace corvane::test
