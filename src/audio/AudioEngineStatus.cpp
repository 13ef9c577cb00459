// What the engine tells the user interface about itself.

#include "audio/AudioEngine.h"

#include "audio/AudioTexts.h"
#include "audio/CapturedInstrument.h"
#include "audio/SeparateMicrophone.h"
#include "audio/SignalChain.h"
#include "core/Json.h"
#include "core/Text.h"

namespace corvane
{
namespace
{
const char* captureMode (const juce::String& id)
{
    // An empty identifier and `noCaptureId` both count as "card"; whatever is neither of these nor
    // `systemCaptureId` counts as an application.
    return id.isEmpty() || id == noCaptureId ? "card" : id == systemCaptureId ? "system" : "application";
}
} // namespace

AudioEngine::Status AudioEngine::pollStatus()
{
    // Reads and clears the flag in one step, so a change reported during the scan below sets it
    // again and is handled by the next poll.
    const bool listChanged = deviceListChanged.exchange (false);
    Status status;
    status.changed = listChanged;

    // The rescan must come before pollMainDevice() and pollSources(), since device names come from
    // the last scan. Without it an unplugged device would still seem present.
    if (listChanged)
        for (const auto& driver : environment.drivers)
            driver->scanForDevices();

    pollMainDevice (status, listChanged);

    // Tested after pollMainDevice(), which may just have stopped everything. MIDI is polled in
    // either case, so its list stays current while audio is stopped.
    if (running)
        pollSources (status, listChanged);

    pollMidi (status);
    return status;
}

// A device missing from the list takes precedence over a stopped driver, so one poll gives one
// message. Both cases end in the same stop.
void AudioEngine::pollMainDevice (Status& status, bool listChanged)
{
    // A device that disappears while nothing is running gives no message here; `changed` still
    // tells the user interface to refresh its lists.
    if (listChanged && running && ! mainDeviceIsListed())
        status.message = utf8 ("Выбранное аудиоустройство отключено. Встреча сохранена; "
                               "выберите устройства и примените их явно.");
    else if (driverStopped) // Left set until the device is closed: the chain may not be fit for its blocks.
        status.message = withReason (utf8 ("Аудиодрайвер остановлен. Встреча сохранена; "
                                           "проверьте устройства и примените их явно."),
                                     copyDriverMessage());
    else
        return;

    // The driver's message has been copied into the status by now. Storing the text after stop()
    // makes it the one that `lastError` returns, whatever stopping does to that field.
    stop();
    remember (status.message);
    status.changed = true;
}

void AudioEngine::pollSources (Status& status, bool listChanged)
{
    if (listChanged)
        microphone->checkStillConnected();

    // A microphone failure stops only that source and is reported through both the status and
    // `lastError`.
    if (const auto failure = microphone->collectFailure())
    {
        status.message = remember (*failure);
        status.changed = true;
    }

    // Only the need to refresh is passed on. The text for a capture source is read from
    // `captureMessage`, so it does not replace a microphone message from the same poll.
    if (capture->poll (currentRate, currentBlockSize))
        status.changed = true;
}

void AudioEngine::pollMidi (Status& status)
{
    const auto inputs = midiInputs();
    // Stores the new list and compares the one it replaces. With A known and A and B now present,
    // the poll reports a change, and the next one does not unless the list changes again.
    status.midiChanged = std::exchange (knownMidiInputs, inputs) != inputs;

    if (openMidiIdentifier.isEmpty() || listsMidiInput (inputs, openMidiIdentifier))
        return;

    closeMidiInput();
    requestMidiReset();
    // Set even if the two lists are equal: an input plugged in, opened and unplugged between two
    // polls leaves the list as it was, yet the open port is gone.
    status.midiChanged = true;
    status.midiMessage = remember (utf8 ("MIDI-устройство отключено. Ноты сброшены, аудиосвязь сохранена. "
                                         "Подключите его и примените MIDI-вход явно."));
}

juce::String AudioEngine::statusLine() const
{
    if (! streamStarted)
        return utf8 ("Звук остановлен · входы не захватываются");

    // JUCE returns -1 when a driver cannot count dropouts; the line then shows "н/д" instead of a
    // number.
    const int xruns = device->getXRunCount();
    // Latency is turned from samples into milliseconds: 480 samples at 48000 Hz give 480 * 1000 /
    // 48000 = 10.0 ms.
    auto line = kilohertzText (currentRate) + utf8 (" kHz  ·  ") + juce::String (blockSize())
                + utf8 (" samples  ·  драйвер I/O ≈ ") + formatFixed (driverLatencySamples * 1000.0 / currentRate, 1)
                + utf8 (" ms  ·  xruns ") + (xruns >= 0 ? juce::String (xruns) : utf8 ("н/д"));

    // A microphone that has failed still counts as in use, so its status text and the failure
    // notice below can both appear.
    if (separateMicrophone())
        line += microphone->statusText();

    if (microphoneFailed())
        line += utf8 (" · отдельный микрофон недоступен");

    if (captureFailed())
        line += utf8 (" · источник захвата недоступен");

    // The first number counts capture overflows and the second playout underruns. They are loaded
    // one after the other, so they need not belong to the same instant.
    if (meetingIsLive())
        line += utf8 (" · RTC PCM tx/rx ") + juce::String (bridge.captureOverflows.load()) + "/"
                + juce::String (bridge.playoutUnderruns.load());

    if (captureRunning())
        line += capture->statusText();

    return line;
}

juce::var AudioEngine::describeDevices() const
{
    juce::Array<juce::var> audio, midiNames;

    // Lists what the last scan found and does not rescan, whereas the MIDI inputs are asked for
    // anew.
    for (const auto& driver : environment.drivers)
        audio.add (makeJsonObject ({ { "driver", driver->getTypeName() },
                                     { "inputs", driver->getDeviceNames (true) },
                                     { "outputs", driver->getDeviceNames (false) } }));

    // Only names are written, without identifiers, so two inputs with the same name look alike in
    // the result.
    for (const auto& input : midiInputs())
        midiNames.add (input.name);

    return makeJsonObject ({ { "audio", audio },
                             { "midi", midiNames },
                             { "captureStarted", started() },
                             { "secondaryInputFailed", microphoneFailed() },
                             { "applicationInputFailed", captureFailed() },
                             { "instrumentCaptureMode", captureMode (captureId()) },
                             { "juceVersion", juce::SystemStats::getJUCEVersion() } });
}

bool AudioEngine::pluginFailed() const noexcept
{
    // A reported plug-in failure or a latency fault on a single source is enough, and the search
    // ends at the first one.
    for (int source = 0; source < SynthChain::sourceCount; ++source)
        if (synth.slot (source).failure() != PluginFailure::none || synth.latencyFault[(std::size_t) source])
            return true;

    return false;
}

// clang-format off
juce::AudioIODevice* AudioEngine::microphoneDevice() const noexcept { return microphone->device(); }
// This is a position among the open inputs, not the device's own channel number: if only channels
// 2 and 5 are open, channel 5 is at position 1.
int AudioEngine::voiceChannelIndex() const noexcept                 { return chain->inputLayout.voiceChannelIndex; }
int AudioEngine::instrumentChannelIndex() const noexcept            { return chain->inputLayout.instrumentChannelIndex; }
bool AudioEngine::separateMicrophone() const noexcept               { return microphone->inUse(); }
bool AudioEngine::microphoneFailed() const noexcept                 { return microphone->hasFailed(); }
double AudioEngine::microphoneRate() const noexcept                 { return microphone->sampleRate(); }
const juce::String& AudioEngine::captureId() const noexcept         { return capture->id(); }
const juce::String& AudioEngine::captureMessage() const noexcept    { return capture->message(); }
bool AudioEngine::captureEnabled() const noexcept                   { return capture->isEnabled(); }
bool AudioEngine::captureRunning() const noexcept                   { return capture->isRunning(); }
bool AudioEngine::captureFailed() const noexcept                    { return capture->hasFailed(); }
std::int64_t AudioEngine::capturedFrames() const noexcept           { return capture->capturedFrames(); }
// clang-format on
} // namespace corvane
