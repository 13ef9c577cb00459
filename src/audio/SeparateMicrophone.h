#pragma once

#include "audio/DeviceOpener.h"
#include "audio/dsp/AsyncInputBuffer.h"
#include "audio/dsp/AutoGainSettings.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <optional>

namespace corvane
{
/** A second sound device, on a thread and a clock of its own, from which the voice comes.

    When it fails only the voice falls silent. It then stays silent until audio is started again, unless its driver
    restarts by itself before the failure has been collected. Message thread, where not noted otherwise. */
class SeparateMicrophone final : private juce::AudioIODeviceCallback
{
public:
    /** A failure resets the voice's gain stage. Nothing is buffered while `engineHalted` is set. */
    SeparateMicrophone (AutoGainSettings& voiceGain, const std::atomic<bool>& engineHalted);
    ~SeparateMicrophone() override;

    /** While stopped. An empty text, or the reason for the user; the choice stands even then. */
    juce::String select (juce::AudioIODeviceType*, const juce::String& deviceName);
    void deselect();

    bool isChosen() const noexcept { return chosen; }
    bool isDevice (const juce::AudioIODeviceType*, const juce::String& deviceName) const;
    /** Null unless the choice could be prepared. */
    juce::AudioIODevice* device() const noexcept { return input.get(); }

    /** How to open the device in the format nearest to the one asked for. An empty text, or the reason for the user. */
    juce::String request (int channel, double rate, int bufferSize, DeviceRequest&) const;
    /** Once the device has opened as requested, and the main device too. An empty text, or the reason for the user. */
    juce::String opened (juce::AudioIODevice& mainDevice);
    bool start();
    /** Only once the main device has stopped. Also forgets a failure. Closes the device only if it was started: until
        then it belongs to whoever opens it. */
    void stop();

    /** After the drivers have been rescanned: fails the microphone if it is no longer listed. */
    void checkStillConnected();
    /** Closes a microphone that has failed, and returns the message for the user, once. */
    std::optional<juce::String> collectFailure();
    /** Its part of the status line. */
    juce::String statusText() const;

    /** Any thread. */
    bool inUse() const noexcept { return used; }
    bool hasFailed() const noexcept { return failed; }
    double sampleRate() const noexcept { return rate; }
    /** Any thread. From the capsule to the signal chain; 0 while unknown. */
    double latencyMs() const noexcept;

    /** The main driver's thread, before its first block in a new format. */
    void followEngineFormat (double engineRate, int engineBlockSize);
    /** Audio thread. Whether the block may `read`. */
    bool beginBlock (double engineRate, int engineBlockSize) noexcept;
    /** Audio thread. The next sample on the engine's clock. */
    float read() noexcept { return buffer.read().left; }

private:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override;

    void readFormat();
    void fail (const juce::String& reason);
    void closeDevice();

    AutoGainSettings& voiceGain;
    const std::atomic<bool>& engineHalted;

    bool chosen = false;
    juce::AudioIODeviceType* driver = nullptr;
    juce::String name;
    std::shared_ptr<juce::AudioIODevice> input;

    std::atomic<double> rate { 0.0 };
    std::atomic<int> blockSize { 0 }, latencySamples { 0 };
    AsyncInputBuffer buffer { AsyncInputBuffer::microphoneLimit };

    std::atomic<bool> used { false }, running { false }, formatChanged { false };
    std::atomic<bool> failed { false }, failurePending { false };
    /** The failure is a mere stop, from which the driver may come back. */
    std::atomic<bool> mayRecover { false };
    juce::CriticalSection reasonLock;
    juce::String failureReason;
};
} // namespace corvane
