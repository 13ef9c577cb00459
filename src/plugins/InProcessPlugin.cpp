/*
 * Hosts one plug-in instance and calls it directly. Loading configures a candidate first and swaps
 * it in only on success; `prepare` then activates it for a rate and block size, `process` runs it,
 * and `release` ends that. Control and audio code share the prepared flag, the announced latency
 * and the failure state, all atomic. A failure found while rendering mutes the output until
 * `prepare` or `clear` resets it.
 */
#include "plugins/InProcessPlugin.h"

#include "core/Text.h"
#include "plugins/PluginFormats.h"
#include "plugins/PluginLimits.h"
#include "plugins/PluginSlot.h"

namespace corvane
{
namespace
{

// Used only to create the instance; `prepare` passes the real block size later.
constexpr int initialBlockSize = 512;

/** Main buses with those channels and nothing else; an instrument gets no input at all. */
bool applyLayout (juce::AudioProcessor& plugin, bool instrument, const juce::AudioChannelSet& channels)
{
    // Disabling every bus before bus 0 is set keeps side-chains and extra outputs off. The plug-in
    // may refuse the layout, which comes back as false.
    auto layout = plugin.getBusesLayout();
    layout.inputBuses.fill (juce::AudioChannelSet::disabled());
    layout.outputBuses.fill (juce::AudioChannelSet::disabled());

    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.set (0, channels);

    if (! instrument && ! layout.inputBuses.isEmpty())
        layout.inputBuses.set (0, channels);

    return plugin.setBusesLayout (layout);
}

bool applyStereoOrMono (juce::AudioProcessor& plugin, bool instrument)
{
    // Stereo is preferred, and mono is tried only after a refusal. Input and output get the same
    // width.
    return applyLayout (plugin, instrument, juce::AudioChannelSet::stereo())
           || applyLayout (plugin, instrument, juce::AudioChannelSet::mono());
}

bool hasUsableChannels (const juce::AudioProcessor& plugin, bool instrument)
{
    // An effect without an input bus gets through `applyLayout`, which just skips the input, so
    // the channels are counted here as well.
    const auto inputs = plugin.getTotalNumInputChannels();
    return pluginLimits::areValidChannels (inputs, plugin.getTotalNumOutputChannels()) && (instrument || inputs > 0);
}

/** Returns the reason when the plug-in cannot serve. */
juce::String configure (juce::AudioProcessor& plugin, bool instrument, const juce::MemoryBlock& state)
{
    plugin.disableNonMainBuses();

    // `applyLayout` skips a missing output bus too, so it could succeed with nothing to hear.
    if (plugin.getBusCount (false) == 0)
        return utf8 ("Нужен основной mono/stereo выход.");

    if (! applyStereoOrMono (plugin, instrument))
        return utf8 ("Плагин не поддерживает mono/stereo раскладку.");

    if (! hasUsableChannels (plugin, instrument))
        return utf8 ("Неподдерживаемое число каналов плагина.");

    if (state.isEmpty())
        return {};

    // A state can bring a bus layout of its own.
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    if (! applyStereoOrMono (plugin, instrument) || ! hasUsableChannels (plugin, instrument))
        return utf8 ("Состояние плагина требует неподдерживаемые каналы.");

    return {};
}

} // namespace

InProcessPlugin::InProcessPlugin()
{
    addVst3Format (formats);
}

InProcessPlugin::~InProcessPlugin()
{
    // Destroying the members alone would not call `releaseResources` on a prepared instance.
    clear();
}

std::unique_ptr<juce::AudioPluginInstance> InProcessPlugin::createInstance (const juce::PluginDescription& description,
                                                                            bool instrument,
                                                                            const juce::MemoryBlock& state,
                                                                            juce::String& error)
{
    if (state.getSize() > PluginSlot::maxStateBytes)
    {
        error = utf8 ("Состояние плагина слишком большое (максимум 16 MB).");
        return nullptr;
    }

    // The rate is the last one given to `prepare`, or 48000 before the first.
    auto plugin = formats.createPluginInstance (description, sampleRate, initialBlockSize, error);

    if (plugin == nullptr)
    {
        // A reason given by the format manager takes precedence over this general one.
        if (error.isEmpty())
            error = utf8 ("Плагин недоступен для этой платформы.");

        return nullptr;
    }

    // The live instance decides whether it can serve as an instrument, the description whether it
    // can serve as an effect. An effect that also accepts MIDI passes either way.
    const bool suitsSource = instrument ? plugin->acceptsMidi() : ! description.isInstrument;
    error = suitsSource ? configure (*plugin, instrument, state)
                        : utf8 ("Выберите MIDI-инструмент для клавиш или аудиоэффект для входа.");

    return error.isEmpty() ? std::move (plugin) : nullptr;
}

juce::String InProcessPlugin::load (const juce::PluginDescription& description, bool instrument,
                                    const juce::MemoryBlock& state)
{
    juce::String error;

    // A failed load leaves the current plug-in, its window and its prepared state alone. After a
    // successful one `prepare` must be called again.
    if (auto plugin = createInstance (description, instrument, state, error))
    {
        clear();
        instance = std::move (plugin);
        instance->addListener (this);
        // The listener hears only of later changes, so the latency that the plug-in already has is
        // read here.
        announcedLatency = instance->getLatencySamples();
        loadedDescription = description;
    }

    return error;
}

void InProcessPlugin::clear()
{
    // The order matters: the window holds an editor of the instance, and `release` still has to
    // call the instance, so both come before the reset.
    editorWindow.reset();
    release();
    instance.reset();
    announcedLatency = 0;
    loadedDescription = {};
    failureState = PluginFailure::none;
}

void InProcessPlugin::audioProcessorChanged (juce::AudioProcessor* plugin, const ChangeDetails& details)
{
    if (details.latencyChanged)
        announcedLatency = plugin->getLatencySamples();
}

void InProcessPlugin::prepare (double rate, int blockSize)
{
    // A VST3 that is still active would not notice the new format.
    release();
    // Kept even when nothing is loaded, for the next instance to be created with.
    sampleRate = rate;
    failureState = PluginFailure::none;

    if (! loaded())
        return;

    instance->setRateAndBufferSizeDetails (rate, blockSize);
    instance->prepareToPlay (rate, blockSize);
    // Read after `prepareToPlay`, where a plug-in may announce a new latency. `render` holds the
    // plug-in to this value.
    preparedLatency = latency();

    if (pluginLimits::isValidLatency (preparedLatency, rate)
        && pluginLimits::areValidChannels (inputChannels(), outputChannels()))
    {
        // Counted before the flag goes up, so a thread that sees the flag also sees the new stamp.
        ++prepareCount;
        isPrepared = true;
        return;
    }

    // The flag was never raised, so a later `release` would skip this instance; its resources are
    // given back here.
    instance->releaseResources();
    failureState = PluginFailure::latencyInvalid;
}

void InProcessPlugin::release()
{
    // The exchange makes `releaseResources` run once for each successful `prepare`; a repeated
    // call does nothing.
    if (isPrepared.exchange (false))
        instance->releaseResources();
}

void InProcessPlugin::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (prepared())
        failureState = render (buffer, midi);

    // Asked again because `render` may just have failed: the bad block itself is silenced, and
    // later ones no longer reach the plug-in.
    if (! prepared())
        buffer.clear();
}

PluginFailure InProcessPlugin::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto frames = buffer.getNumSamples();

    if (latency() != preparedLatency)
        return PluginFailure::latencyInvalid;

    if (inputChannels() == 1)
    {
        // Folds both channels into their average: 0.6 and 0.2 add up to 0.8, then become 0.4.
        buffer.addFrom (0, 0, buffer, 1, 0, frames);
        buffer.applyGain (0, 0, frames, 0.5f);
    }

    instance->processBlock (buffer, midi);

    // The first test catches a change between blocks, this one a change made during
    // `processBlock`.
    if (latency() != preparedLatency)
        return PluginFailure::latencyInvalid;

    // The second channel could otherwise still hold the unprocessed input.
    if (outputChannels() == 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, frames);

    for (const int channel : { 0, 1 })
        if (! pluginLimits::isValidSignal ({ buffer.getReadPointer (channel), static_cast<std::size_t> (frames) }))
            return PluginFailure::signalInvalid;

    return PluginFailure::none;
}

juce::MemoryBlock InProcessPlugin::state() const
{
    juce::MemoryBlock bytes;

    // A prepared plug-in is not asked for its state; the result is then empty, as it is with
    // nothing loaded.
    if (loaded() && ! isPrepared)
        instance->getStateInformation (bytes);

    return bytes;
}

int InProcessPlugin::programCount() const
{
    return loaded() ? std::clamp (instance->getNumPrograms(), 0, pluginLimits::maxPrograms) : 0;
}

juce::String InProcessPlugin::programName (int index) const
{
    return juce::isPositiveAndBelow (index, programCount()) ? instance->getProgramName (index) : juce::String();
}

void InProcessPlugin::program (int index)
{
    if (juce::isPositiveAndBelow (index, programCount()))
        instance->setCurrentProgram (index);
}

void InProcessPlugin::editor (bool show)
{
    // The window is made at the first showing and kept when hidden. Hiding one that was never made
    // does nothing.
    if (show && loaded() && editorWindow == nullptr)
        editorWindow = std::make_unique<PluginEditorWindow> (*instance);

    if (editorWindow == nullptr)
        return;

    editorWindow->setVisible (show);

    // It may have been open all along, behind the main program's windows.
    if (show)
        editorWindow->toFront (true);
}

} // namespace corvane
