#include "platform/SoundDrivers.h"
#include "support/Programs.h"
#include "support/ScopedVariable.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

/** Notes which inputs arrive. */
struct Probe final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        int bits = 0;

        for (int i = 0; i < numInputs; ++i)
            bits |= (inputs[i] != nullptr) << i;

        present = bits;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { stopped = false; }
    void audioDeviceStopped() override { stopped = true; }
    void audioDeviceError (const juce::String&) override { stopped = true; }

    std::atomic<int> present { -1 };
    std::atomic<bool> stopped { false };
};

void stopAndCleanUp (const platform::ChildProcess& server, const std::string& name)
{
    stopGently (server);

    // A server leaves behind the semaphores of the clients that outlive it.
    for (const auto& file : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack*" + name + "*"))
        file.deleteFile();
}

TEST (JackDriver, IsOfferedWhileAServerRunsAndKeepsChannelsInPlaceWhenPortsAreRepatched)
{
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    const auto name = "corvane-" + juce::Uuid().toString().substring (0, 8).toStdString();
    const ScopedVariable serverName ("JACK_DEFAULT_SERVER", name), noReservation ("JACK_NO_AUDIO_RESERVATION", "1");
    ASSERT_EQ (platform::createSoundDrivers().front()->getTypeName(), "ALSA");

    const auto server =
        startProgram ({ "jackd", { "-n", name, "--no-realtime", "-d", "dummy", "-C", "3", "-p", "1024" } });
    const juce::ScopeGuard cleanUp { [&] { stopAndCleanUp (*server, name); } };
    std::unique_ptr<juce::AudioIODeviceType> jack;
    ASSERT_TRUE (waitUntil (
        [&] { return (jack = std::move (platform::createSoundDrivers().front()))->getTypeName() == "JACK"; }));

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

    stopGently (*server);
    EXPECT_TRUE (waitUntil ([&] { return probe.stopped.load(); }));
}

} // namespace
} // namespace corvane::test
