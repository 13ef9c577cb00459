/*
 * Feeds one channel of a second audio device through a buffer that adapts it to the main device's
 * rate and block size. The calls run in the order `select`, `request`, `opened`, `start`, after
 * which the device's callback writes to the buffer and the engine's block calls `beginBlock`
 * before it reads. Atomic flags link the threads: `failed` silences the voice at once, while
 * `failurePending` waits for `collectFailure` to close the device and build the message.
 * `formatChanged` makes the next block reconfigure the buffer.
 */
#include "audio/SeparateMicrophone.h"

#include "audio/AudioTexts.h"
#include "audio/Silence.h"
#include "core/Text.h"

#include <algorithm>

namespace corvane
{
namespace
{
// Prefers the wanted rate, then the default one, then whatever is listed first.
double chooseRate (const juce::Array<double>& offered, double wanted)
{
    for (const double rate : { wanted, defaultProcessingRate })
        if (offered.contains (rate))
            return rate;

    return offered.getFirst();
}

// The list must not be empty, which `request` has checked. On a tie the earlier entry wins: with
// 128 and 256 offered and 192 wanted, both are 64 away and 128 is taken if listed first.
int chooseBufferSize (const juce::Array<int>& offered, int wanted)
{
    return *std::ranges::min_element (offered, {}, [wanted] (int size) { return std::abs (size - wanted); });
}
} // namespace

SeparateMicrophone::SeparateMicrophone (AutoGainSettings& voiceGainToReset, const std::atomic<bool>& halted)
    : voiceGain (voiceGainToReset), engineHalted (halted)
{
}

SeparateMicrophone::~SeparateMicrophone()
{
    stop();
}

juce::String SeparateMicrophone::select (juce::AudioIODeviceType* type, const juce::String& deviceName)
{
    deselect();
    chosen = true;
    driver = type;
    name = deviceName;

    if (driver == nullptr || name.isEmpty() || ! driver->getDeviceNames (true).contains (name))
        return utf8 ("Отдельный микрофон недоступен. Выберите его явно; автоматической подмены нет.");

    input.reset (driver->createDevice ({}, name));

    if (input != nullptr && ! input->getInputChannelNames().isEmpty())
        return {};

    // A device without input channels is dropped again, so that `device` returns null for it.
    input.reset();
    return utf8 ("Не удалось подготовить отдельный микрофон.");
}

void SeparateMicrophone::deselect()
{
    input.reset();
    chosen = false;
    driver = nullptr;
    name.clear();
}

bool SeparateMicrophone::isDevice (const juce::AudioIODeviceType* type, const juce::String& deviceName) const
{
    return driver == type && name == deviceName;
}

juce::String SeparateMicrophone::request (int channel, double wantedRate, int wantedSize, DeviceRequest& request) const
{
    const auto rates = input->getAvailableSampleRates();
    const auto sizes = input->getAvailableBufferSizes();

    if (rates.isEmpty() || sizes.isEmpty())
        return utf8 ("У отдельного микрофона нет доступной конфигурации.");

    request = { .device = input,
                .rate = chooseRate (rates, wantedRate),
                .bufferSize = chooseBufferSize (sizes, wantedSize) };
    request.inputs.setBit (channel);
    return {};
}

juce::String SeparateMicrophone::opened (juce::AudioIODevice& mainDevice)
{
    input->setAudioPreprocessingEnabled (false);
    // The format has to be read before `configure`, which takes its rate and block size from these
    // fields.
    readFormat();
    buffer.resetCounters();

    if (! buffer.configure (rate, mainDevice.getCurrentSampleRate(), blockSize,
                            mainDevice.getCurrentBufferSizeSamples()))
        return utf8 ("Драйвер сообщил недопустимую частоту или слишком большой буфер второго устройства "
                     "(максимум 4096).");

    used = true;
    return {};
}

bool SeparateMicrophone::start()
{
    // Set before the device starts, because `fail` ignores everything while this is false and the
    // driver may report trouble during the start.
    running = true;
    input->start (this);
    return input->isPlaying();
}

void SeparateMicrophone::stop()
{
    // Cleared before the device closes, so that the driver's own stop notification is not taken
    // for a failure.
    if (running.exchange (false))
        closeDevice();

    for (auto* flag : { &used, &formatChanged, &failed, &failurePending, &mayRecover })
        *flag = false;

    const juce::ScopedLock lock (reasonLock);
    failureReason.clear();
}

void SeparateMicrophone::closeDevice()
{
    if (input == nullptr)
        return;

    input->stop();
    input->close();
}

void SeparateMicrophone::checkStillConnected()
{
    if (used && ! driver->getDeviceNames (true).contains (name))
        fail (utf8 ("Устройство отключено."));
}

std::optional<juce::String> SeparateMicrophone::collectFailure()
{
    if (! failurePending.exchange (false))
        return {};

    // From here on a restart of the driver no longer revives the microphone, since the user is
    // about to be told that it is gone.
    mayRecover = false;
    closeDevice();

    const juce::ScopedLock lock (reasonLock);
    return withReason (utf8 ("Отдельный микрофон недоступен. Остальные источники и приём звука сохранены; "
                             "примените микрофон явно."),
                       failureReason);
}

juce::String SeparateMicrophone::statusText() const
{
    return utf8 (" · USB вход ") + kilohertzText (rate) + " kHz / " + juce::String (blockSize.load())
           + utf8 (" · буфер сведения ≈ ") + describeBuffer (buffer, rate);
}

double SeparateMicrophone::latencyMs() const noexcept
{
    const double knownRate = rate;
    // The driver's delay and the buffer's target fill are added as samples. With 96 and 384 of
    // them at 48 kHz, the result is 480 * 1000 / 48000 = 10 ms.
    return knownRate > 0.0 ? (latencySamples + buffer.targetFill()) * 1000.0 / knownRate : 0.0;
}

void SeparateMicrophone::followEngineFormat (double engineRate, int engineBlockSize)
{
    // Cleared first, as the buffer is configured right here and the next `beginBlock` need not do
    // it again.
    formatChanged = false;

    if (used && ! failed && ! buffer.configure (rate, engineRate, blockSize, engineBlockSize))
        fail (utf8 ("Не удалось пересчитать отдельный микрофон после смены формата выхода."));
}

bool SeparateMicrophone::beginBlock (double engineRate, int engineBlockSize) noexcept
{
    if (failed)
        return false;

    // The microphone's driver has restarted, perhaps in another format, so the buffer is
    // configured anew before this block reads from it.
    if (formatChanged.exchange (false) && ! buffer.configure (rate, engineRate, blockSize, engineBlockSize))
    {
        // Without a reason, which would take a lock to store.
        failed = true;
        voiceGain.resetRequest = true;
        failurePending = true;
        return false;
    }

    buffer.regulate();
    return true;
}

void SeparateMicrophone::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                           float* const* outputs, int numOutputs, int numSamples,
                                                           const juce::AudioIODeviceCallbackContext&)
{
    silence (outputs, numOutputs, numSamples);

    if (engineHalted || failed || numInputs < 1 || inputs[0] == nullptr)
        return;

    for (int i = 0; i < numSamples; ++i)
        buffer.write (inputs[0][i], inputs[0][i]);
}

void SeparateMicrophone::audioDeviceAboutToStart (juce::AudioIODevice*)
{
    readFormat();
    formatChanged = true;

    // Only a failure that was a mere stop and has not been collected is undone here.
    // `formatChanged` is already set, so the next block configures the buffer before reading.
    if (! mayRecover.exchange (false))
        return;

    const juce::ScopedLock lock (reasonLock);
    failureReason.clear();
    failurePending = false;
    failed = false;
}

void SeparateMicrophone::audioDeviceStopped()
{
    // Tested before `fail` sets `failed`. A stop that follows an earlier failure therefore doesn't
    // make that failure recoverable.
    if (running && ! failed)
        mayRecover = true;

    fail (utf8 ("Драйвер остановил вход."));
}

void SeparateMicrophone::audioDeviceError (const juce::String& message)
{
    // An error rules out recovery even if a stop was reported before it.
    mayRecover = false;
    fail (message);
}

void SeparateMicrophone::readFormat()
{
    rate = input->getCurrentSampleRate();
    blockSize = input->getCurrentBufferSizeSamples();
    latencySamples = input->getInputLatencyInSamples();
}

void SeparateMicrophone::fail (const juce::String& reason)
{
    // The first failure wins: later ones change neither the reason nor the pending flag.
    if (! running || failed.exchange (true))
        return;

    voiceGain.resetRequest = true;

    const juce::ScopedLock lock (reasonLock);
    failureReason = reason;
    // Set after the reason is stored, so that whoever sees the flag finds the matching text.
    failurePending = true;
}
} // namespace corvane
