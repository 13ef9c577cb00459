#include "platform/SoundDrivers.h"
#include "platform/linux/JackLibrary.h"
#include "support/JackServer.h"

#include <gmock/gmock.h>

#include <dlfcn.h>
#include <link.h>

namespace corvane::test
{
namespace
{

/** Notes which inputs arrive. */
struct Probe final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const*, int,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        blockSize = numSamples;
        int bits = 0;

        for (int i = 0; i < numInputs; ++i)
            bits |= (inputs[i] != nullptr) << i;

        present = bits;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        announced = device->getCurrentBufferSizeSamples();
        stopped = false;
    }

    void audioDeviceStopped() override { stopped = true; }
    void audioDeviceError (const juce::String&) override { stopped = true; }

    std::atomic<int> present { -1 }, announced { 0 }, blockSize { 0 };
    std::atomic<bool> stopped { false };
};

/** The file of the libjack that JUCE loads, as it loads it; empty when there is none. */
std::string loadedJackLibrary()
{
    std::string path;

    if (auto* library = dlopen ("libjack.so.0", RTLD_LAZY))
    {
        if (link_map* loaded = nullptr; dlinfo (library, RTLD_DI_LINKMAP, &loaded) == 0 && loaded != nullptr)
            path = loaded->l_name;

        dlclose (library);
    }

    return path;
}

/** The first sound driver on offer, once it is JACK: a server that has just started takes a moment to be seen. */
std::unique_ptr<juce::AudioIODeviceType> findJack()
{
    std::unique_ptr<juce::AudioIODeviceType> jack;
    [[maybe_unused]] const auto found = waitUntil (
        [&] { return (jack = std::move (platform::createSoundDrivers().front()))->getTypeName() == "JACK"; });
    return jack;
}

TEST (JackDriver, IsOfferedWhileAServerRunsAndKeepsChannelsInPlaceWhenPortsAreRepatched)
{
    if (const auto library = loadedJackLibrary(); library.find ("/pipewire") != std::string::npos)
        GTEST_SKIP() << "the libjack here, " << library << ", is PipeWire's, which serves PipeWire's graph and never "
                     << "a JACK server of its own, so no private jackd can be tried";

    const juce::ScopedJuceInitialiser_GUI messageLoop;

    // The library is chosen once per process, at the first look. Where PipeWire's is installed, a look while no
    // jackd runs takes it, and it never reaches a jackd started later; so there the first look waits for the server.
    if (! platform::jack::pipewireLibraryInstalled())
        ASSERT_EQ (platform::createSoundDrivers().front()->getTypeName(), "ALSA");

    const JackServer server ({ "--no-realtime", "-d", "dummy", "-C", "3", "-p", "1024" });
    const auto jack = findJack();
    ASSERT_EQ (jack->getTypeName(), "JACK");

    Probe probe;
    const std::unique_ptr<juce::AudioIODevice> device (jack->createDevice ("system", "system"));
    ASSERT_EQ (device->open (0b110, 0b11, 48000.0, 1024), "");
    device->start (&probe);
    EXPECT_TRUE (waitUntil ([&] { return probe.present == 0b11; }));

    // The voice's cable is pulled, and then one that nobody asked for is put in ahead of it.
    ASSERT_EQ (runProgram ({ "jack_disconnect", { "system:capture_2", "Corvane:in_2" } }).exitCode, 0);
    EXPECT_TRUE (waitUntil ([&] { return probe.present == 0b10; }));
    ASSERT_EQ (runProgram ({ "jack_connect", { "system:capture_1", "Corvane:in_1" } }).exitCode, 0);
    ASSERT_EQ (runProgram ({ "jack_disconnect", { "system:capture_3", "Corvane:in_3" } }).exitCode, 0);
    EXPECT_TRUE (waitUntil ([&] { return probe.present == 0b00; }));
    EXPECT_FALSE (probe.stopped);

    server.stop();
    EXPECT_TRUE (waitUntil ([&] { return probe.stopped.load(); }));
}

/** A server that runs at 1024 frames, as a desktop's sound server does. */
struct JackAt1024 : testing::Test
{
    void SetUp() override { ASSERT_EQ (jack->getTypeName(), "JACK"); }

    const juce::ScopedJuceInitialiser_GUI messageLoop;
    const JackServer server { { "--no-realtime", "-d", "dummy", "-p", "1024" } };
    const std::unique_ptr<juce::AudioIODeviceType> jack = findJack();
};

TEST_F (JackAt1024, RunsAtTheChosenSizeAndFollowsTheServerToAnother)
{
    const std::unique_ptr<juce::AudioIODevice> device (jack->createDevice ("system", "system"));
    EXPECT_EQ (device->getAvailableBufferSizes(), (juce::Array { 32, 64, 128, 256, 512, 1024, 2048, 4096 }));

    Probe probe;
    ASSERT_EQ (device->open (0b11, 0b11, 48000.0, 256), "");
    device->start (&probe);
    EXPECT_TRUE (waitUntil ([&] { return probe.blockSize == 256; }));
    EXPECT_EQ (probe.announced, 256);
    EXPECT_EQ (jackBlockSize(), "256");

    // Someone else changes it.
    ASSERT_EQ (runProgram ({ "jack_bufsize", { "512" } }).exitCode, 0);
    EXPECT_TRUE (waitUntil ([&] { return probe.announced == 512 && probe.blockSize == 512; }));
    EXPECT_FALSE (probe.stopped);
}

TEST_F (JackAt1024, ListsTheDevicesButNotOtherProgramsStreams)
{
    const auto metronome = startProgram ({ "jack_metro", { "--bpm", "120" } });
    ASSERT_TRUE (waitUntil ([] { return runProgram ({ "jack_lsp" }).output.contains ("metro:"); }));
    jack->scanForDevices();

    EXPECT_EQ (jack->getDeviceNames (true), juce::StringArray ("system"));
    EXPECT_EQ (jack->getDeviceNames (false), juce::StringArray ("system"));

    // Gone before the server stops, which would otherwise wait for the server to let go of it.
    stopGently (*metronome);
    EXPECT_TRUE (waitUntil ([] { return ! runProgram ({ "jack_lsp" }).output.contains ("metro:"); }));
}

} // namespace
} // namespace corvane::test
