/*
 * Turns MIDI and two filled buffers into three processed sources, in place on `io`. `process`
 * renders the selected built-in sound into the keys buffer, then takes the sources in turn: a
 * loaded plug-in must pass `isReady`, after which `runPlugin` keeps a dry copy, runs the slot and
 * mixes the two. Failure at either point clears that source alone. Slot and mixer must agree on
 * `latency`: an in-process plug-in settles it in `prepareLane`, a hosted one later, on the audio
 * thread, in `adoptNewStream`. Until `prepare` has succeeded, `process` does nothing.
 */
#include "audio/synth/SynthChain.h"

#include "audio/synth/PianoSampler.h"
#include "audio/synth/ToneGenerator.h"
#include "audio/synth/WetDryMixer.h"
#include "core/Text.h"
#include "plugins/PluginLimits.h"

#include <optional>
#include <span>

namespace corvane
{
namespace
{
constexpr int reservedMidiBytes = 65536;

bool hasUsableChannels (const PluginSlot& slot)
{
    return pluginLimits::areValidChannels (slot.inputChannels(), slot.outputChannels());
}

/** An instrument that was not listening has missed the ends of its notes. */
void addNoteReset (juce::MidiBuffer& midi)
{
    constexpr int sustainPedal = 64;

    for (int channel = 1; channel <= 16; ++channel)
    {
        // Both events sit at sample 0. `runPlugin` adds the block's own events afterwards, and a
        // `MidiBuffer` keeps events of equal time in order of arrival, so a note that starts at
        // sample 0 is not cut.
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, sustainPedal, 0), 0);
        midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
    }
}

/** Renders from event to event, so that each takes effect at its own sample. */
void play (BuiltInSound& sound, const juce::MidiBuffer& midi, juce::AudioBuffer<float>& output, int numSamples)
{
    auto* const* sides = output.getArrayOfWritePointers();
    int done = 0;

    // `done` only moves forward. With events at 100, 100 and 300 in a block of 512, the sound
    // renders 100, 0 and 200 frames, then the last 212 after the loop.
    const auto renderUntil = [&] (int position)
    {
        if (position > done)
            sound.render (sides[0] + done, sides[1] + done, position - done);

        done = std::max (done, position);
    };

    for (const auto event : midi)
    {
        // The buffer is sorted by time, so the remaining events lie beyond the block too; they are
        // dropped.
        if (event.samplePosition >= numSamples)
            break;

        // Some messages are shorter than three bytes, such as a program change with two; the
        // absent ones read as 0.
        const auto byte = [&] (int index) { return index < event.numBytes ? event.data[index] : 0; };
        renderUntil (event.samplePosition);
        sound.handleMidi (byte (0), byte (1), byte (2));
    }

    renderUntil (numSamples);
}
} // namespace

struct SynthChain::Lane
{
    explicit Lane (bool inProcess) : slot (inProcess) {}

    PluginSlot slot;
    WetDryMixer mixer;
    std::int64_t stamp = 0; ///< the slot's preparation that the mixer is set up for
};

struct SynthChain::BuiltInSounds
{
    explicit BuiltInSounds (const juce::File& pianoFolder) : piano (PianoBank::load (pianoFolder)) {}

    // Null for the plug-in, which leaves the keys buffer silent for it to fill.
    BuiltInSound* find (MidiSound sound) noexcept
    {
        if (sound == MidiSound::piano)
            return &piano;

        if (sound == MidiSound::sine)
            return &sine;

        return sound == MidiSound::organ ? &organ : nullptr;
    }

    void silence() noexcept
    {
        for (auto* sound : all)
            sound->reset();
    }

    PianoSampler piano;
    ToneGenerator sine { ToneGenerator::Kind::sine }, organ { ToneGenerator::Kind::organ };
    // Points into this same object, which therefore must not be copied or moved; the chain keeps
    // it behind a `unique_ptr`.
    const std::array<BuiltInSound*, 3> all { &piano, &sine, &organ };
    std::optional<MidiSound> selected; ///< in the previous block
};

juce::File SynthChain::installedPianoFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("sounds/Salamander");
}

SynthChain::SynthChain (bool inProcess, const juce::File& pianoFolder)
    : sounds (std::make_unique<BuiltInSounds> (pianoFolder))
{
    for (auto& lane : lanes)
        lane = std::make_unique<Lane> (inProcess);

    // `runPlugin` fills this buffer on the audio thread, so its room is set aside here.
    pluginMidi.ensureSize (reservedMidiBytes);
}

SynthChain::~SynthChain()
{
    release();
}

bool SynthChain::prepare (double sampleRate, int blockSize)
{
    release();

    if (! isProcessingRate (sampleRate) || blockSize < 1 || blockSize > maxProcessingBlock)
        return false;

    maxBlock = blockSize;
    // An empty selection differs from any sound, so the first block after this counts as a change
    // of sound.
    sounds->selected.reset();

    for (auto* sound : sounds->all)
        sound->prepare (sampleRate);

    std::ranges::fill (latencyFault, false);

    for (std::size_t source = 0; source < lanes.size(); ++source)
    {
        if (! prepareLane (source, sampleRate))
        {
            // The failing lane may already have prepared its plug-in, so it is released as well:
            // when source 1 fails, 0 and 1 are let go and 2 was never reached. `release` would
            // skip them, since `prepared` is still false.
            releasePlugins (source + 1);
            return false;
        }
    }

    prepared = true;
    return true;
}

bool SynthChain::prepareLane (std::size_t source, double sampleRate)
{
    auto& [plugin, mixer, stamp] = *lanes[source];
    const auto maxLatency = (int) std::ceil (pluginLimits::maxLatencySeconds * sampleRate);

    io[source].setSize (2, maxBlock);
    io[source].clear();
    latency[source] = 0;
    // Any other stamp from a hosted plug-in then counts as a new stream in `adoptNewStream`.
    stamp = 0;

    // A host process adds two blocks to the latency, and tells the total only once its own preparation is done.
    mixer.prepare (sampleRate, maxBlock, plugin.loaded() ? maxLatency + 2 * maxBlock : 0, bypass[source]);

    if (! plugin.loaded())
        return true;

    plugin.prepare (sampleRate, maxBlock);

    // For a hosted plug-in, true does not yet mean ready; `isReady` keeps the source silent until
    // it is.
    if (! plugin.runsInProcess())
        return true;

    const auto reported = plugin.latency();
    latencyFault[source] = ! pluginLimits::isValidLatency (reported, sampleRate);

    if (latencyFault[source] || ! plugin.prepared() || ! hasUsableChannels (plugin))
        return false;

    latency[source] = reported;
    // Also sets the mixer's fade to full, which its `prepare` leaves alone.
    mixer.restart (reported, false);
    return true;
}

void SynthChain::release()
{
    if (prepared)
        releasePlugins (lanes.size());

    prepared = false;
    sounds->silence();
}

void SynthChain::releasePlugins (std::size_t count)
{
    for (const auto& lane : std::span (lanes).first (count))
        if (lane->slot.loaded())
            lane->slot.release();
}

void SynthChain::process (int numSamples, const juce::MidiBuffer& midi)
{
    if (! prepared || numSamples < 1 || numSamples > maxBlock)
        return;

    const auto sound = midiSound.load();
    const auto soundChanged = std::exchange (sounds->selected, sound) != sound;

    // An unselected sound is not rendered, so its ringing notes would freeze and go on when it is
    // selected again.
    if (soundChanged)
        sounds->silence();

    // Built-in sounds add to the buffer, and a keys plug-in would otherwise be fed its own last
    // output.
    io[keys].clear();

    if (auto* builtIn = sounds->find (sound))
        play (*builtIn, midi, io[keys], numSamples);

    for (std::size_t source = 0; source < lanes.size(); ++source)
    {
        const auto usesPlugin = lanes[source]->slot.loaded() && (source != keys || sound == MidiSound::plugin);

        if (usesPlugin && ! (isReady (source) && runPlugin (source, numSamples, midi, soundChanged)))
            io[source].clear();

        // Taken after any clearing, so a muted source shows 0.
        peak[source] = io[source].getMagnitude (0, numSamples);
    }
}

bool SynthChain::isReady (std::size_t source) noexcept
{
    const auto& plugin = lanes[source]->slot;

    if (! plugin.prepared())
    {
        // With no failure to report, the flag keeps its value; a failure of another kind clears
        // it.
        if (const auto failure = plugin.failure(); failure != PluginFailure::none)
            latencyFault[source] = failure == PluginFailure::latencyInvalid;

        return false;
    }

    if (! plugin.runsInProcess())
        adoptNewStream (source);

    return keepsLatency (source) && hasUsableChannels (plugin);
}

void SynthChain::adoptNewStream (std::size_t source) noexcept
{
    auto& [plugin, mixer, stamp] = *lanes[source];
    const auto newStamp = plugin.streamStamp();

    if (newStamp == stamp)
        return;

    const auto reported = plugin.latency();
    // On a fault the old stamp stays, so the same stream is tested again in the next block.
    latencyFault[source] = ! mixer.canCompensate (reported);

    if (latencyFault[source])
        return;

    stamp = newStamp;
    latency[source] = reported;
    // The stream joins audio that is already running, so it fades in from silence.
    mixer.restart (reported, true);
}

// The dry signal is delayed by `latency`, so a plug-in that moves from 512 to 1024 samples within
// a stream no longer lines up with it. The fault latches: going back to 512 does not lift it here.
// `runPlugin` asks again after processing, to catch a change made during the block.
bool SynthChain::keepsLatency (std::size_t source) noexcept
{
    if (lanes[source]->slot.latency() != latency[source])
        latencyFault[source] = true;

    return ! latencyFault[source];
}

bool SynthChain::runPlugin (std::size_t source, int numSamples, const juce::MidiBuffer& midi, bool soundChanged)
{
    auto& lane = *lanes[source];
    // Stays empty for the voice and the instrument, whose plug-ins get no MIDI.
    pluginMidi.clear();

    if (source == keys)
    {
        if (soundChanged)
        {
            lane.slot.resetStream();
            addNoteReset (pluginMidi);
        }

        pluginMidi.addEvents (midi, 0, numSamples, 0);
    }

    // A view of the first `numSamples` of `io`, not a copy, so the plug-in overwrites its own
    // input. The dry signal must be saved before that.
    juce::AudioBuffer<float> block (io[source].getArrayOfWritePointers(), 2, numSamples);
    lane.mixer.keepDry (block);
    lane.slot.process (block, pluginMidi);

    if (! keepsLatency (source) || lane.slot.failure() != PluginFailure::none)
        return false;

    lane.mixer.mix (block, bypass[source]);
    return true;
}

PluginSlot& SynthChain::slot (int source) noexcept
{
    return lanes[(std::size_t) source]->slot;
}

const PluginSlot& SynthChain::slot (int source) const noexcept
{
    return lanes[(std::size_t) source]->slot;
}

juce::String SynthChain::load (int source, const juce::PluginDescription& description, const juce::MemoryBlock& saved)
{
    if (prepared)
        return utf8 ("Остановите звук перед сменой плагина.");

    if (auto error = slot (source).load (description, source == keys, saved); error.isNotEmpty())
        return error;

    const auto index = (std::size_t) source;
    bypass[index] = false;
    latency[index] = slot (source).latency();
    latencyFault[index] = false;
    return {};
}

void SynthChain::unload (int source)
{
    // Refused silently, where `load` returns a reason.
    if (prepared)
        return;

    slot (source).clear();
    latency[(std::size_t) source] = 0;
    latencyFault[(std::size_t) source] = false;
}

bool SynthChain::snapshot()
{
    if (prepared)
        return false;

    // One failure does not stop the others from being captured.
    auto allCaptured = true;

    for (const auto& lane : lanes)
        if (lane->slot.loaded() && ! lane->slot.snapshot())
            allCaptured = false;

    return allCaptured;
}

juce::MemoryBlock SynthChain::state (int source) const
{
    // Empty while prepared as well, even with a plug-in loaded.
    return ! prepared && slot (source).loaded() ? slot (source).state() : juce::MemoryBlock {};
}

bool SynthChain::busy() const noexcept
{
    return controlBusy || std::ranges::any_of (lanes, [] (const auto& lane) { return lane->slot.busy(); });
}

void SynthChain::cancel()
{
    for (const auto& lane : lanes)
        lane->slot.cancel();
}

bool SynthChain::pianoLoaded() const noexcept
{
    // The bank is const from construction on, so threads may read it without a lock.
    return ! sounds->piano.bank.samples.empty();
}

juce::String SynthChain::pianoStatus() const
{
    return sounds->piano.bank.status;
}

} // namespace corvane
