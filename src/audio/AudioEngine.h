#pragma once

#include "audio/AudioControls.h"
#include "audio/AudioMeters.h"
#include "audio/DeviceOpener.h"
#include "audio/MeetingAudioBridge.h"
#include "audio/MidiPorts.h"
#include "audio/synth/SynthChain.h"
#include "audio/tuner/TunerAnalyzer.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace corvane
{
class CapturedInstrument;
class MidiIntake;
class SeparateMicrophone;
class SignalChain;
struct StreamFormat;

/** The sound engine: it lists, chooses and opens the devices, and runs the signal chain on the driver's thread.

    Every operation belongs to the message thread. Those that return a text return an empty one on success, and
    otherwise a message for the user, which is also kept as `lastError`. None throws. The user interface never calls
    into the audio thread: it writes `controls`, reads `meters` and calls `pollStatus` now and then.

    The engine never falls back to another device, driver or source. When the main device is lost audio stops, when
    a lesser source is lost only that source does, and a meeting stays open either way. */
class AudioEngine final : public juce::AudioIODeviceCallback,
                          public juce::MidiInputCallback,
                          private juce::AudioIODeviceType::Listener
{
public:
    using Controls = AudioControls;
    using Meters = AudioMeters;

    /** What has happened since the last `pollStatus`. */
    struct Status
    {
        /** The device lists have changed or a source has stopped: the device controls need refreshing. */
        bool changed = false;
        /** The list of MIDI inputs has changed, or the open one is gone. */
        bool midiChanged = false;
        juce::String message, midiMessage;
    };

    /** What the engine takes from the computer it runs on. */
    struct Environment
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> drivers;
        std::unique_ptr<MidiPorts> midiPorts = MidiPorts::system();
        juce::File pianoFolder = SynthChain::installedPianoFolder();
        std::function<std::int64_t()> nowNs = steadyNowNs;
    };

    /** Scans this computer's sound drivers and opens nothing. */
    AudioEngine();
    explicit AudioEngine (Environment);
    ~AudioEngine() override;

    MeetingAudioBridge bridge;
    SynthChain synth;
    TunerAnalyzer tuner;
    Controls controls;
    Meters meters;

    // ---- What there is to choose from. A driver is an index into driverNames(); any other index lists nothing. ----

    juce::StringArray driverNames() const;
    juce::StringArray inputDeviceNames (int driver) const;
    juce::StringArray outputDeviceNames (int driver) const;
    /** False for a driver that uses one device for both directions, and for an index outside the list. */
    bool hasSeparateInputsAndOutputs (int driver) const;
    juce::Array<juce::MidiDeviceInfo> midiInputs() const;

    /** Of the selected main device; empty without one. */
    juce::StringArray inputChannelNames() const;
    juce::Array<double> sampleRates() const;
    juce::Array<int> bufferSizes() const;
    /** Of the separate microphone when one is chosen, else of the main device. */
    juce::StringArray microphoneChannelNames() const;

    /** (identifier, label): the whole computer's sound first, then each application that plays or is chosen. */
    using CaptureSources = std::vector<std::pair<juce::String, juce::String>>;

    /** Asks on a thread of its own, since a sound server that hangs takes seconds to give up on.
        Destroying the future waits for that thread. */
    std::future<CaptureSources> captureSources() const;

    /** The drivers, their devices and the MIDI inputs as a JSON object. */
    juce::var describeDevices() const;

    // ---- Choosing. A choice outlasts stop(). ----

    /** Stops audio and prepares the main device. An empty `input` means none. */
    juce::String selectDevice (int driver, const juce::String& input, const juce::String& output);

    /** Stops audio and prepares a second device for the voice; (-1, "") takes it from the main device again. */
    juce::String selectMicrophone (int driver, const juce::String& device);

    /** Releases all notes and, while audio runs, opens that input. An empty identifier means none. */
    juce::String selectMidiInput (const juce::String& identifier);

    /** Takes the instrument from a captured source: at once while audio runs, else from the next start.
        Empty gives it back to the sound card from the next start; "corvane:off" leaves it silent.
        The result is also kept as `captureMessage`. */
    juce::String selectCaptureSource (const juce::String& id);

    // ---- Running ----

    /** Opens and starts the selected devices; on failure audio is left stopped. Channels are numbered from 0 on
        their device, and -1 means none. A MIDI input or capture source that fails does not fail the start: their
        messages wait in `lastError` and `captureMessage`. Waits for as long as the devices take to open. */
    juce::String start (double rate, int bufferSize, int voiceChannel, int instrumentChannel, bool instrumentStereo,
                        const juce::String& midiIdentifier);

    /** The same start for a caller that must not wait, since a device can take seconds to open or never answer.
        The devices are opened on a thread of their own; `done` then gets the result on the message thread, whose
        loop must run, or at once when the start is refused before that. A stop in between, which every choice and
        start makes first, abandons the start: `done` is never called, and whatever was opened closes by itself. */
    void start (double rate, int bufferSize, int voiceChannel, int instrumentChannel, bool instrumentStereo,
                const juce::String& midiIdentifier, std::function<void (const juce::String&)> done);

    /** Closes every device and clears the meters and notes. Safe when already stopped. */
    void stop();

    /** Acts on whatever the drivers have reported, by stopping what is lost, and says what happened. */
    Status pollStatus();

    /** A key of the on-screen keyboard, 0..127. Ignored while audio is stopped. */
    void playNote (int note, bool on);

    /** Any thread. The next block releases every note and pedal. */
    void requestMidiReset() noexcept;

    // ---- State ----

    /** A start waits for its devices to open. */
    bool isStarting() const noexcept { return opening != nullptr; }
    /** Any thread. Audio runs. */
    bool started() const noexcept { return streamStarted; }
    /** From a start that got as far as the devices until the next stop: also while a driver has stopped or changed
        its format and `pollStatus` has yet to say so. */
    bool isRunning() const noexcept { return running; }
    /** Any thread. The format that the driver last applied; 0 before the first start. */
    double sampleRate() const noexcept { return currentRate; }
    int blockSize() const noexcept { return currentBlockSize; }

    /** The format, latencies and dropout counts in one line for the user. */
    juce::String statusLine() const;
    const juce::String& lastError() const noexcept { return lastMessage; }

    /** Null when none is selected. */
    juce::AudioIODevice* mainDevice() const noexcept { return device.get(); }
    juce::AudioIODevice* microphoneDevice() const noexcept;

    /** Positions among the main device's open inputs; -1 for a source that has none. */
    int voiceChannelIndex() const noexcept;
    int instrumentChannelIndex() const noexcept;

    /** The voice comes from the separate microphone, or did until that failed. */
    bool separateMicrophone() const noexcept;
    bool microphoneFailed() const noexcept;
    double microphoneRate() const noexcept;

    const juce::String& captureId() const noexcept;
    /** Why the selected source cannot run or has stopped; otherwise empty. */
    const juce::String& captureMessage() const noexcept;
    /** Audio runs with a capture source, "corvane:off" included, in the instrument's place. */
    bool captureEnabled() const noexcept;
    bool captureRunning() const noexcept;
    bool captureFailed() const noexcept;
    /** Received from the running capture source; 0 without one. */
    std::int64_t capturedFrames() const noexcept;

    /** Some source is muted because its plug-in has failed. */
    bool pluginFailed() const noexcept;

    // ---- Called by the drivers, on their own threads ----

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override;
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;

private:
    void audioDeviceListChanged() override;

    juce::AudioIODeviceType* findDriver (int driver) const noexcept;
    juce::String remember (const juce::String& message);
    bool meetingIsLive() const { return bridge.isLive (environment.nowNs()); }
    bool mainDeviceIsListed() const;
    juce::String createMainDevice();
    juce::String refuseFormat (double rate, int bufferSize) const;
    juce::String refuseVoiceChannel (int voiceChannel) const;
    struct Opening;
    /** Stops, checks the choice and says what is to be opened; null when the start is refused, with the reason in
        `lastError`. */
    std::shared_ptr<Opening> beginStart (double rate, int bufferSize, int voiceChannel, int instrumentChannel,
                                         bool stereo, const juce::String& midiIdentifier);
    juce::String requestDevices (Opening&, double rate, int bufferSize, int voiceChannel, int instrumentChannel,
                                 bool stereo);
    juce::String finishStart (const std::shared_ptr<Opening>&);
    juce::String startDevices();
    void closeDevices (bool started);
    void closeMidiInput();
    void announceFormat (const StreamFormat&);
    void haltStream() noexcept;
    void refuseStream (const juce::String& reason);
    juce::String copyDriverMessage() const;
    void pollMainDevice (Status&, bool listChanged);
    void pollSources (Status&, bool listChanged);
    void pollMidi (Status&);

    Environment environment;
    std::shared_ptr<juce::AudioIODevice> device;
    DeviceOpener opener;
    /** What the start under way opens. Until then its devices are the opener's, and nobody else touches them. */
    std::shared_ptr<Opening> opening;
    int driverIndex = -1;
    juce::String inputName, outputName, lastMessage;

    juce::Array<juce::MidiDeviceInfo> knownMidiInputs;
    juce::String openMidiIdentifier;

    /** From a start that got as far as the devices until the next stop. */
    std::atomic<bool> running { false };
    std::atomic<bool> streamStarted { false }, deviceListChanged { false };
    /** The driver has stopped or failed, or its format was refused. Blocks are silent until `pollStatus` acts. */
    std::atomic<bool> driverStopped { false };
    juce::CriticalSection driverMessageLock;
    juce::String driverMessage;

    std::atomic<double> currentRate { 0.0 };
    std::atomic<int> currentBlockSize { 0 }, driverLatencySamples { 0 };

    std::unique_ptr<MidiIntake> midi;
    std::unique_ptr<SeparateMicrophone> microphone;
    std::unique_ptr<CapturedInstrument> capture;
    std::unique_ptr<SignalChain> chain;

    JUCE_DECLARE_NON_COPYABLE (AudioEngine)
};
} // namespace corvane
