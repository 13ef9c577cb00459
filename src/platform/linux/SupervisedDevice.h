#pragma once

#include "platform/Threads.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace corvane::platform
{
/** Stands between one of JUCE's devices and its callback, to keep the promises of `createSoundDrivers`.

    JUCE's devices fall silent without a word when their card or server goes, or spin through blocks as fast as
    they can, so a watchdog reports either and closes a device that spins. A block of a size that the callback was
    not told of restarts the stream, so that it is told. And JACK's hands over only the ports that are connected at
    the moment, packed together, so each is put back in its place. */
class SupervisedDevice final : public juce::AudioIODevice, private juce::AudioIODeviceCallback, private juce::Timer
{
public:
    struct Needs
    {
        /** Open every input up to the last one wanted, and two at least: asked for one, a sound server would mix
            the microphone's socket and the instrument's into it. */
        bool wholeInputRange = false;
        /** Blocks come from a thread of JUCE's own, which does not ask for it. */
        bool realtimePriority = false;
    };

    /** A server that runs every client at its own block size, which any client may ask it to change. */
    struct ServerBlockSize
    {
        virtual ~ServerBlockSize() = default;
        /** The sizes it can run, given the one that it runs now. */
        virtual juce::Array<int> possible (int current) const = 0;
        /** Any thread. Asks for this size until `release`. False when the server keeps another. */
        virtual bool request (int size) = 0;
        virtual void release() = 0;
    };

    /** The name is the device's own unless given. */
    SupervisedDevice (std::unique_ptr<juce::AudioIODevice>, Needs, const juce::String& name = {},
                      std::shared_ptr<ServerBlockSize> = {});
    ~SupervisedDevice() override;

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double rate,
                       int bufferSize) override;
    void close() override;
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override;

    /** From now on offers no sample rate but these. */
    void restrictRates (const juce::Array<double>& possible);

    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    juce::BigInteger getActiveInputChannels() const override { return inputs.wanted; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs.wanted; }

    juce::StringArray getInputChannelNames() override { return device->getInputChannelNames(); }
    juce::StringArray getOutputChannelNames() override { return device->getOutputChannelNames(); }
    int getDefaultBufferSize() override { return device->getDefaultBufferSize(); }
    bool isOpen() override { return ! isStuck() && device->isOpen(); }
    bool isPlaying() override { return ! isStuck() && device->isPlaying(); }
    juce::String getLastError() override { return device->getLastError(); }
    int getCurrentBufferSizeSamples() override { return device->getCurrentBufferSizeSamples(); }
    double getCurrentSampleRate() override { return device->getCurrentSampleRate(); }
    int getCurrentBitDepth() override { return device->getCurrentBitDepth(); }
    int getInputLatencyInSamples() override { return device->getInputLatencyInSamples(); }
    int getOutputLatencyInSamples() override { return device->getOutputLatencyInSamples(); }
    int getXRunCount() const noexcept override { return device->getXRunCount(); }

private:
    /** Picks the wanted channels of one direction out of those that the device delivers. */
    template <typename Sample>
    struct ChannelMap
    {
        void follow (const juce::BigInteger& delivered);
        Sample* const* pick (Sample* const* channels, int numChannels) noexcept;

        juce::BigInteger wanted;
        std::vector<int> positions;
        std::vector<Sample*> picked;
    };

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override { client->audioDeviceError (message); }

    /** Audio thread: measures how fast blocks come, and says whether the device has run away from real time. */
    bool runsAway (int numSamples) noexcept;

    void timerCallback() override;
    void releaseRunaway();
    void restartAtNewSize();
    bool isStuck() const;

    const std::shared_ptr<juce::AudioIODevice> device;
    const Needs needs;
    const std::shared_ptr<ServerBlockSize> serverBlockSize;
    juce::Array<double> withheldRates;
    juce::AudioIODeviceCallback* client = nullptr;
    ChannelMap<const float> inputs;
    ChannelMap<float> outputs;

    pid_t deviceThread = 0; ///< 0 unless it is one of `alsaThreads`, which can get stuck
    bool priorityWanted = false;
    std::unique_ptr<RealtimeRequest> priorityRequest; ///< for the thread of the device's first block
    std::atomic<int> checksSinceBlock { 0 };
    std::atomic<bool> delivered { false }, ranAway { false }, resized { false };
    bool restarting = false;
    double framesPerSecond = 0.0;
    int announcedBlockSize = 0;
    std::int64_t measureStartNs = 0, measuredFrames = 0;
    std::future<void> lateClose;
};
} // namespace corvane::platform
