#include "audio/AudioEngine.h"
#include "platform/SoundDrivers.h"
#include "support/JackServer.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

bool jackLists (const char* text, std::vector<std::string> options = {})
{
    return runProgram ({ "jack_lsp", std::move (options) }).output.contains (text);
}

TEST (JackEngine, GoneWhileItsDeviceOpensKeepsItsDriversUntilTheDeviceHasClosed)
{
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    const JackServer server ({ "--no-realtime", "-d", "dummy", "-p", "256" });
    std::unique_ptr<AudioEngine> engine;
    int jack = -1;
    ASSERT_TRUE (waitUntil (
        [&]
        {
            engine = std::make_unique<AudioEngine> (
                AudioEngine::Environment { .drivers = platform::createSoundDrivers(), .pianoFolder = {} });
            return (jack = engine->driverNames().indexOf ("JACK")) >= 0;
        }));
    ASSERT_EQ (engine->selectDevice (jack, "system", "system"), "");
    engine->start (48000.0, 256, 0, 1, false, {}, [] (const juce::String&) {});

    // JUCE's device tells its driver of the ports that it connects, by a message of its own. None is handled before
    // the engine goes.
    ASSERT_TRUE (waitHoldingMessages ([] { return jackLists ("Corvane:out_1\n   system:playback_1", { "-c" }); }));
    engine.reset();
    EXPECT_TRUE (waitUntil ([] { return ! jackLists ("Corvane:"); })) << "the device has closed";
}

} // namespace
} // namespace corvane::test
