// What the engine offers to choose from, and the choosing.

#include "audio/AudioEngine.h"

#include "audio/CapturedInstrument.h"
#include "audio/SeparateMicrophone.h"
#include "core/Text.h"

namespace corvane
{
// Turns an index outside the list into null, so callers need a single check: with two drivers, 0
// and 1 give an object while -1 and 2 give null. The object still belongs to
// `environment.drivers`.
juce::AudioIODeviceType* AudioEngine::findDriver (int driver) const noexcept
{
    const auto& drivers = environment.drivers;
    return juce::isPositiveAndBelow (driver, drivers.size()) ? drivers[(std::size_t) driver].get() : nullptr;
}

juce::StringArray AudioEngine::driverNames() const
{
    juce::StringArray names;

    for (const auto& driver : environment.drivers)
        names.add (driver->getTypeName());

    return names;
}

juce::StringArray AudioEngine::inputDeviceNames (int driver) const
{
    const auto* type = findDriver (driver);
    return type != nullptr ? type->getDeviceNames (true) : juce::StringArray();
}

juce::StringArray AudioEngine::outputDeviceNames (int driver) const
{
    const auto* type = findDriver (driver);
    return type != nullptr ? type->getDeviceNames (false) : juce::StringArray();
}

bool AudioEngine::hasSeparateInputsAndOutputs (int driver) const
{
    const auto* type = findDriver (driver);
    return type != nullptr && type->hasSeparateInputsAndOutputs();
}

juce::Array<juce::MidiDeviceInfo> AudioEngine::midiInputs() const
{
    return environment.midiPorts->list();
}

juce::StringArray AudioEngine::inputChannelNames() const
{
    // Without a chosen input the list is empty, whatever channels the device itself could name.
    return device != nullptr && inputName.isNotEmpty() ? device->getInputChannelNames() : juce::StringArray();
}

juce::StringArray AudioEngine::microphoneChannelNames() const
{
    if (! microphone->isChosen())
        return inputChannelNames();

    // A chosen microphone without a device gives an empty list. It does not fall back to the main
    // device's channels, which would be numbered for the wrong device.
    return microphoneDevice() != nullptr ? microphoneDevice()->getInputChannelNames() : juce::StringArray();
}

juce::Array<double> AudioEngine::sampleRates() const
{
    return device != nullptr ? device->getAvailableSampleRates() : juce::Array<double>();
}

juce::Array<int> AudioEngine::bufferSizes() const
{
    return device != nullptr ? device->getAvailableBufferSizes() : juce::Array<int>();
}

std::future<AudioEngine::CaptureSources> AudioEngine::captureSources() const
{
    // The launch policy forces a new thread; a deferred call would run, and block, in whoever asks
    // the future for its result. The identifier is copied before that thread begins, so a later
    // choice cannot change it there.
    return std::async (std::launch::async, &CapturedInstrument::sources, capture->id());
}

juce::String AudioEngine::selectDevice (int driver, const juce::String& input, const juce::String& output)
{
    // Stopping comes first, so that the old device is let go only after it has been closed. The
    // names are stored before createMainDevice(), which reads them, and they stay stored when it
    // fails.
    stop();
    device.reset();
    driverIndex = driver;
    inputName = input;
    outputName = output;
    return remember (createMainDevice());
}

// The early refusals leave `device` untouched, so it must already be null on entry for a failure
// to mean that there is no device.
juce::String AudioEngine::createMainDevice()
{
    auto* driver = findDriver (driverIndex);

    if (driver == nullptr || outputName.isEmpty())
        return utf8 ("Выберите доступный аудиовыход.");

    if (! mainDeviceIsListed())
        return utf8 ("Выбранное устройство недоступно. Подключите его или явно выберите другое.");

    // With one device for both directions, output "A" goes with input "A" or with none; input "B"
    // is refused.
    if (! driver->hasSeparateInputsAndOutputs() && inputName.isNotEmpty() && inputName != outputName)
        return utf8 ("Этот драйвер использует одно устройство для входа и выхода.");

    // JUCE takes the output name first and hands over ownership of the new object.
    device.reset (driver->createDevice (outputName, inputName));

    if (device == nullptr)
        return utf8 ("Не удалось подготовить выбранное устройство.");

    // sampleRates() and bufferSizes() read `device`, so this check has to follow the assignment. A
    // device lacking output channels, rates or buffer sizes is dropped again.
    if (! device->getOutputChannelNames().isEmpty() && ! sampleRates().isEmpty() && ! bufferSizes().isEmpty())
        return {};

    device.reset();
    return utf8 ("Устройство недоступно. Проверьте подключение или выберите другой драйвер.");
}

// Reads the names found by the driver's last scan, so a change shows here only after a rescan. An
// empty input name passes, since an input is optional.
bool AudioEngine::mainDeviceIsListed() const
{
    return outputDeviceNames (driverIndex).contains (outputName)
           && (inputName.isEmpty() || inputDeviceNames (driverIndex).contains (inputName));
}

juce::String AudioEngine::selectMicrophone (int driver, const juce::String& deviceName)
{
    stop();

    // Just the exact pair (-1, "") gives the voice back to the main device. A name with driver -1
    // still goes to select(), with a null driver.
    if (driver != -1 || deviceName.isNotEmpty())
        return remember (microphone->select (findDriver (driver), deviceName));

    microphone->deselect();
    return remember ({});
}

juce::String AudioEngine::selectMidiInput (const juce::String& identifier)
{
    // The old input is closed before the new one is checked, so a refused choice leaves none open.
    // The reset releases notes whose note-off can no longer arrive.
    closeMidiInput();
    requestMidiReset();

    if (identifier.isEmpty())
        return remember ({});

    if (! listsMidiInput (midiInputs(), identifier))
        return remember (utf8 ("Выбранный MIDI-вход недоступен. Аудиосвязь сохранена; "
                               "подключите его и примените выбор явно."));

    // While audio is stopped the identifier is checked but not kept; start() is given its own.
    if (! streamStarted)
        return remember ({});

    if (! environment.midiPorts->open (identifier, *this))
        return remember (utf8 ("Не удалось открыть выбранный MIDI-вход. Аудиосвязь сохранена; "
                               "проверьте порт и повторите выбор."));

    // Recorded only once the port is open, because pollMidi() treats a non-empty identifier as an
    // input whose loss must be reported.
    openMidiIdentifier = identifier;
    return remember ({});
}

void AudioEngine::closeMidiInput()
{
    environment.midiPorts->close();
    openMidiIdentifier.clear();
}

juce::String AudioEngine::selectCaptureSource (const juce::String& id)
{
    capture->select (id);
    // The rate and block size are those the driver last applied, and are 0 before the first start,
    // so they are passed on only while audio runs.
    return remember (streamStarted ? capture->start (currentRate, currentBlockSize) : capture->checkSupport());
}

juce::String AudioEngine::remember (const juce::String& message)
{
    // An empty text is stored too, so a success clears the previous error.
    return lastMessage = message;
}
} // namespace corvane
