// The engine's life: construction, starting and stopping, and what the drivers tell it.

#include "audio/AudioEngine.h"

#include "audio/CapturedInstrument.h"
#include "audio/MidiIntake.h"
#include "audio/SeparateMicrophone.h"
#include "audio/SignalChain.h"
#include "audio/Silence.h"
#include "core/Text.h"
#include "platform/SoundDrivers.h"

namespace corvane
{
namespace
{
constexpr int headphoneChannels = 2;
} // namespace

AudioEngine::AudioEngine() : AudioEngine (Environment { .drivers = platform::createSoundDrivers() }) {}

// The synth reads the piano folder from the parameter, so it has to be initialised before the
// parameter is moved into `environment`.
AudioEngine::AudioEngine (Environment environmentToUse)
    : synth (false, environmentToUse.pianoFolder),
      environment (std::move (environmentToUse)),
      knownMidiInputs (midiInputs()),
      midi (std::make_unique<MidiIntake> (bridge, meters)),
      microphone (std::make_unique<SeparateMicrophone> (controls.autoGain[GainStage::voice], driverStopped)),
      capture (std::make_unique<CapturedInstrument> (controls.autoGain[GainStage::instrument])),
      chain (std::make_unique<SignalChain> (*this, *midi, *microphone, *capture))
{
    // The same value that `stop()` sets, so a new engine begins in the stopped state.
    tuner.setSampleRate (0.0);

    for (const auto& driver : environment.drivers)
    {
        // JUCE wants a device type scanned before it is asked for names or devices.
        driver->scanForDevices();
        driver->addListener (this);
    }
}

AudioEngine::~AudioEngine()
{
    // Also marks a start still under way as abandoned, so that its callback leaves this engine
    // alone.
    stop();

    // The drivers can live on for a while in the opener's hands, and must not call an engine that
    // is gone.
    for (const auto& driver : environment.drivers)
        driver->removeListener (this);

    // The opener may still have the devices of a start given up, which must not outlive their drivers.
    opener.afterwards (
        [drivers = std::make_shared<decltype (Environment::drivers)> (std::move (environment.drivers))] {});
}

/** What one start opens: the main device and perhaps the separate microphone, both or neither. */
struct AudioEngine::Opening
{
    /** The opener's thread. */
    void open()
    {
        // The start may have been given up while it waited in the opener's queue, and then no
        // device needs to be touched.
        if (abandoned)
            return;

        error = main.open();

        // The microphone is tried only after the main device has opened. If it fails, the main
        // device is closed again, which keeps the rule of both or neither.
        if (error.isEmpty() && microphone.device != nullptr && (error = microphone.open()).isNotEmpty())
            main.device->close();
    }

    /** By whoever has the devices. */
    void close() const
    {
        for (const auto* request : { &main, &microphone })
            if (request->device != nullptr)
                request->device->close();
    }

    DeviceRequest main, microphone;
    juce::String midiIdentifier, error;
    // Set on the message thread while the opener's thread may be reading it.
    std::atomic<bool> abandoned { false };
};

// Blocks until the devices are open. An empty result means success, anything else is the message
// for the user.
juce::String AudioEngine::start (double rate, int bufferSize, int voiceChannel, int instrumentChannel,
                                 bool instrumentStereo, const juce::String& midiIdentifier)
{
    const auto starting =
        beginStart (rate, bufferSize, voiceChannel, instrumentChannel, instrumentStereo, midiIdentifier);

    if (starting == nullptr)
        return lastMessage;

    // Devices abandoned by an earlier start may still be in the opener's hands, so this one waits its turn too.
    const auto opened = std::make_shared<std::promise<void>>();
    auto waiting = opened->get_future();
    opener.post (
        [starting, opened]
        {
            starting->open();
            opened->set_value();
        });
    // Only after this may `starting->error` be read here, as the opener's thread writes it.
    waiting.wait();

    return finishStart (starting);
}

// Takes the same steps without blocking: the opener's thread opens the devices and the message
// thread finishes. `done` gets an empty string on success. It is never called for a start that
// `stop()` or a later start has overtaken.
void AudioEngine::start (double rate, int bufferSize, int voiceChannel, int instrumentChannel, bool instrumentStereo,
                         const juce::String& midiIdentifier, std::function<void (const juce::String&)> done)
{
    const auto starting =
        beginStart (rate, bufferSize, voiceChannel, instrumentChannel, instrumentStereo, midiIdentifier);

    // A refusal is reported at once, before this method returns.
    if (starting == nullptr)
        return done (lastMessage);

    opener.post (
        [this, starting, done = std::move (done)]() mutable
        {
            starting->open();

            // Abandoned only on the message thread, and always before the engine goes.
            juce::MessageManager::callAsync (
                [this, starting, done = std::move (done)]
                {
                    // The flag sits in the shared `Opening`, not in the engine, so it can still be
                    // read when the engine no longer exists.
                    if (! starting->abandoned)
                        done (finishStart (starting));
                });
        });
}

// Ends the current stream, checks the request and notes which devices to open, but opens none. The
// first refusal wins and yields null.
std::shared_ptr<AudioEngine::Opening> AudioEngine::beginStart (double rate, int bufferSize, int voiceChannel,
                                                               int instrumentChannel, bool stereo,
                                                               const juce::String& midiIdentifier)
{
    stop();
    auto starting = std::make_shared<Opening>();
    starting->midiIdentifier = midiIdentifier;
    auto error = refuseFormat (rate, bufferSize);

    if (error.isEmpty())
        error = refuseVoiceChannel (voiceChannel);

    // While an instrument is captured, the main device is asked for no instrument channel, which
    // is what -1 stands for.
    if (error.isEmpty())
        error = requestDevices (*starting, rate, bufferSize, voiceChannel,
                                captureId().isEmpty() ? instrumentChannel : -1, stereo);

    if (error.isNotEmpty())
    {
        // `requestDevices()` may have stored the input layout before the microphone was refused;
        // this resets it.
        stop();
        remember (error);
        return nullptr;
    }

    // Kept as a member too, so that `closeDevices()` can find a start that is still under way and
    // abandon it.
    return opening = starting;
}

juce::String AudioEngine::finishStart (const std::shared_ptr<Opening>& opened)
{
    opening.reset(); // the opener is done with its devices, which are the engine's again
    auto error = opened->error;

    if (error.isEmpty())
    {
        // Asks the platform for the plain input, without voice processing of its own.
        device->setAudioPreprocessingEnabled (false);

        if (opened->microphone.device != nullptr)
            error = microphone->opened (*device);
    }

    if (error.isEmpty())
        error = startDevices();

    if (error.isNotEmpty())
    {
        // `opening` is already reset, so if `startDevices()` was never reached, this closes no
        // device, and the next line has to.
        stop();
        opened->close(); // what opened but never started
        return remember (error);
    }

    selectMidiInput (opened->midiIdentifier);
    // These are the values the driver reported in `audioDeviceAboutToStart()`, which may differ
    // from those requested.
    capture->start (currentRate, currentBlockSize);
    return {};
}

juce::String AudioEngine::refuseFormat (double rate, int bufferSize) const
{
    if (meetingIsLive() && ! MeetingAudioBridge::supportsFormat (rate, bufferSize))
        return utf8 ("Для встречи выберите 48 или 44,1 кГц и буфер не более 512 samples. Встреча остаётся открытой.");

    if (device == nullptr)
        return utf8 ("Сначала выберите аудиоустройство.");

    // The rate is compared exactly, so it has to be one of the device's own values.
    if (! sampleRates().contains (rate) || ! bufferSizes().contains (bufferSize))
        return utf8 ("Частота или буфер не поддерживаются устройством.");

    return {};
}

juce::String AudioEngine::refuseVoiceChannel (int voiceChannel) const
{
    // A microphone was chosen but is not there now, for instance because it was unplugged.
    const bool deviceMissing = microphone->isChosen() && microphoneDevice() == nullptr;

    // -1 means no voice. With two channel names, -1, 0 and 1 pass and 2 is refused.
    if (deviceMissing || voiceChannel < -1 || voiceChannel >= microphoneChannelNames().size())
        return utf8 ("Выбранный вход микрофона недоступен.");

    if (voiceChannel >= 0 && microphone->isDevice (findDriver (driverIndex), inputName))
        return utf8 ("Для этого микрофона выберите «Основное устройство»: один вход нельзя открыть дважды.");

    return {};
}

juce::String AudioEngine::requestDevices (Opening& starting, double rate, int bufferSize, int voiceChannel,
                                          int instrumentChannel, bool stereo)
{
    // A separate microphone brings the voice itself, so the main device's layout is then planned
    // without a voice channel.
    const bool voiceIsSeparate = microphoneDevice() != nullptr && voiceChannel >= 0;
    const auto layout =
        InputLayout::plan (inputChannelNames().size(), voiceIsSeparate ? -1 : voiceChannel, instrumentChannel, stereo);

    if (! layout)
        return utf8 ("Входные каналы недоступны или пересекаются. Выберите разные каналы микрофона и инструмента.");

    juce::BigInteger outputs;
    // Opens the first two outputs, or the only one. A device without outputs leaves the set empty
    // and is refused.
    outputs.setRange (0, std::min (headphoneChannels, device->getOutputChannelNames().size()), true);

    if (outputs.isZero())
        return utf8 ("Устройство не имеет аудиовыходов.");

    // May be written here because `beginStart()` has stopped the stream, so no block is reading
    // it.
    chain->inputLayout = *layout;
    starting.main = {
        .device = device, .inputs = layout->openChannels, .outputs = outputs, .rate = rate, .bufferSize = bufferSize
    };

    return voiceIsSeparate ? microphone->request (voiceChannel, rate, bufferSize, starting.microphone) : juce::String();
}

juce::String AudioEngine::startDevices()
{
    capture->enable();
    // Set before any device starts: `stop()` closes the main device only if this is true, and
    // `audioDeviceStopped()` uses it to recognise a stream that ended by itself.
    running = true;

    if (microphone->inUse() && ! microphone->start())
        return utf8 ("Не удалось запустить отдельный микрофон.");

    device->start (this);

    // A device can claim to play although `audioDeviceAboutToStart()` refused its format; only
    // that method sets `streamStarted`, and only at its end.
    if (device->isPlaying() && streamStarted)
        return {};

    const auto reason = copyDriverMessage();
    // A refusal for an unusable rate or block size leaves no message, hence the general one.
    return reason.isNotEmpty() ? reason : utf8 ("Аудиодрайвер не запустил поток.");
}

// Brings the engine back to its resting state from any other: running, half started, still opening
// or already stopped.
void AudioEngine::stop()
{
    // Cleared before the device stops, so that `audioDeviceStopped()` does not take this for a
    // failure of the driver.
    const bool devicesStarted = running.exchange (false);
    streamStarted = false;
    closeMidiInput();
    closeDevices (devicesStarted);

    // No block runs from here on, so what belongs to the audio thread may be touched.
    tuner.setSampleRate (0.0);
    synth.release();
    microphone->stop();
    capture->stop();
    chain->inputLayout = {};
    midi->clear();
    meters.clear();
    bridge.deactivate();
    bridge.sendLevel = 0.0f;

    for (auto& stage : controls.autoGain)
    {
        stage.calibrateRequest = false;
        stage.resetRequest = false;
    }

    // Comes after the devices are closed, so that what a driver reports while stopping does not
    // linger into the next start.
    const juce::ScopedLock lock (driverMessageLock);
    driverMessage.clear();
    driverStopped = false;
}

void AudioEngine::closeDevices (bool started)
{
    if (started)
    {
        device->stop();
        device->close();
    }
    else if (opening != nullptr)
    {
        // They have not started, and the opener may have them in hand still. Once it has closed them, they are let
        // go of on the message thread.
        opening->abandoned = true;
        opener.post ([unwanted = opening] { unwanted->close(); });
        // The first task took a copy of the pointer and this one takes the member itself, which
        // leaves `opening` null.
        opener.afterwards ([unwanted = std::move (opening)] {});
    }
}

void AudioEngine::playNote (int note, bool on)
{
    // Stamped by the same clock that is read for each block, so the times of notes and blocks can
    // be compared.
    if (streamStarted)
        midi->queueFromKeyboard (note, on, environment.nowNs());
}

void AudioEngine::requestMidiReset() noexcept
{
    midi->requestReset();
}

void AudioEngine::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (streamStarted)
        midi->queueFromHardware (message, environment.nowNs());
}

void AudioEngine::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                    int numOutputs, int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    // Everything was prepared for at most `currentBlockSize` samples. After a start with 256, a
    // block of 128 is fine, while one of 512 or of 0 halts the stream.
    if (! driverStopped && (numSamples < 1 || numSamples > currentBlockSize))
        haltStream();

    // Tested apart from the block size, since a driver error sets it too. The outputs then stay
    // silent until a new start.
    if (driverStopped)
        return silence (outputs, numOutputs, numSamples);

    chain->process ({ inputs, (std::size_t) numInputs }, { outputs, (std::size_t) numOutputs }, numSamples,
                    environment.nowNs());
}

void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* starting)
{
    // Asks the device what it really runs at, which need not be what was requested.
    const StreamFormat format { starting->getCurrentSampleRate(), starting->getCurrentBufferSizeSamples(),
                                starting->getInputLatencyInSamples(), starting->getOutputLatencyInSamples() };
    currentRate = format.sampleRate;
    currentBlockSize = format.blockSize;

    // Stored above even when refused; the finite test is needed because a NaN would pass the
    // comparison with 0.
    if (! std::isfinite (format.sampleRate) || format.sampleRate <= 0.0 || format.blockSize <= 0)
        return refuseStream ({});

    // `refuseFormat()` has checked the requested format, but this is the actual one, and a driver
    // can also restart with another.
    if (meetingIsLive() && ! MeetingAudioBridge::supportsFormat (format.sampleRate, format.blockSize))
        return refuseStream (utf8 ("Драйвер изменил формат: во встрече поддерживаются 48/44,1 кГц "
                                   "и буфер до 512 samples."));

    driverLatencySamples = format.inputLatencySamples + format.outputLatencySamples;
    // Has to precede `announceFormat()`, which reads the microphone's latency.
    microphone->followEngineFormat (format.sampleRate, format.blockSize);
    announceFormat (format);

    if (! synth.prepare (format.sampleRate, format.blockSize))
        return refuseStream (utf8 ("Плагин сообщил неподдерживаемый формат или задержку (допустимо 0–2000 мс). "
                                   "Проверьте плагин и запустите звук явно."));

    chain->prepare (format);
    driverStopped = false;
    bridge.active = true;
    // Last, because notes are accepted from here on and the synth and the chain must be prepared
    // by then.
    streamStarted = true;
}

void AudioEngine::announceFormat (const StreamFormat& format)
{
    bridge.deviceRate = format.sampleRate;
    bridge.deviceBlockSize = format.blockSize;
    ++bridge.epoch;

    // Both inputs run side by side, so the slower one counts, not the sum. With 480 samples at 48
    // kHz, which are 10 ms, and a microphone at 14 ms, it is 14. A conversion delay of 0.5 ms then
    // makes 14.5, announced as 15.
    const double inputMs =
        std::max (format.toMs (format.inputLatencySamples), microphone->inUse() ? microphone->latencyMs() : 0.0);
    bridge.inputLatencyMs = (int) std::ceil (inputMs + bridge.conversionDelayMs());
    bridge.outputLatencyMs = (int) std::ceil (format.toMs (format.outputLatencySamples) + bridge.conversionDelayMs());
}

void AudioEngine::audioDeviceStopped()
{
    streamStarted = false;
    bridge.deactivate();

    // `stop()` clears `running` first, so if it is still set, the driver ended the stream unasked.
    if (running)
        driverStopped = true;
}

void AudioEngine::audioDeviceError (const juce::String& message)
{
    // Drivers may report from a thread of their own while another one copies or clears the
    // message.
    const juce::ScopedLock lock (driverMessageLock);
    driverMessage = message;
    haltStream();
}

void AudioEngine::audioDeviceListChanged()
{
    deviceListChanged = true;
}

// Called from the audio callback as well, so it takes no lock and leaves the device open; closing
// is up to `stop()`.
void AudioEngine::haltStream() noexcept
{
    bridge.deactivate();
    driverStopped = true;
}

// Runs inside the driver's start call, so it only leaves the reason and the flags, from which
// `startDevices()` sees the failure.
void AudioEngine::refuseStream (const juce::String& reason)
{
    streamStarted = false;
    audioDeviceError (reason);
}

juce::String AudioEngine::copyDriverMessage() const
{
    const juce::ScopedLock lock (driverMessageLock);
    // The copy is made before the lock is released.
    return driverMessage;
}
} // namespace corvane
