#pragma once

#include "audio/synth/MidiSound.h"
#include "plugins/PluginSlot.h"

#include <array>
#include <atomic>
#include <memory>

namespace corvane
{

/** Turns each block's MIDI into sound and runs the plug-in of each of the three sources.

    A plug-in that fails, or whose latency cannot be compensated, mutes its own source and no other. Bypass leaves
    the plug-in running and crossfades to the dry signal, delayed by the same latency.

    `process` belongs to the audio thread; `prepare` and `release` never overlap it. The plug-in operations belong
    to the message thread or one control task, and are refused while the chain is prepared. */
class SynthChain
{
public:
    /** The sources, which index everything below. */
    static constexpr int voice = 0, instrument = 1, keys = 2, sourceCount = 3;

    /** "sounds/Salamander" beside the program. */
    static juce::File installedPianoFolder();

    /** Loads the piano's recordings before it returns. Without them the piano is silent, and no more. */
    explicit SynthChain (bool inProcess, const juce::File& pianoFolder = installedPianoFolder());
    ~SynthChain();

    // Audio

    /** False for a rate outside 1..768 kHz, a block outside 1..4096 or an unusable in-process plug-in. */
    bool prepare (double sampleRate, int blockSize);
    void release();

    /** One block, in place on `io`, without locking or allocating. Does nothing unless `numSamples` is within
        the prepared size. */
    void process (int numSamples, const juce::MidiBuffer& midi);

    /** Two channels each once prepared. The voice and the instrument are filled before `process`; all three are
        read after it. */
    std::array<juce::AudioBuffer<float>, sourceCount> io;

    // Plug-ins

    PluginSlot& slot (int source) noexcept;
    const PluginSlot& slot (int source) const noexcept;

    /** An empty text, or the reason for the user. Success clears the source's bypass. */
    juce::String load (int source, const juce::PluginDescription&, const juce::MemoryBlock& state);
    void unload (int source);

    /** Has every plug-in capture its state; false when any of them failed. */
    bool snapshot();

    /** As last captured; empty without a plug-in. */
    juce::MemoryBlock state (int source) const;

    /** True while a control task or an operation of any slot runs. Audio must not be started then. */
    bool busy() const noexcept;

    /** Makes the pending operations of all slots give up. */
    void cancel();

    // The piano, any thread

    bool pianoLoaded() const noexcept;

    /** Why the piano is silent, for the user; empty when it is loaded. */
    juce::String pianoStatus() const;

    // Written by the user interface

    std::atomic<MidiSound> midiSound { MidiSound::piano };
    std::array<std::atomic<bool>, sourceCount> bypass {};
    std::atomic<bool> controlBusy { false }; ///< set around each control task

    // Written by the chain

    std::array<std::atomic<int>, sourceCount> latency {};       ///< samples
    std::array<std::atomic<bool>, sourceCount> latencyFault {}; ///< muted until the slot is prepared anew
    std::array<std::atomic<float>, sourceCount> peak {};        ///< of the last block
    std::atomic<bool> prepared { false };

private:
    struct Lane;
    struct BuiltInSounds;

    bool prepareLane (std::size_t source, double sampleRate);
    void releasePlugins (std::size_t count);
    bool isReady (std::size_t source) noexcept;
    void adoptNewStream (std::size_t source) noexcept;
    bool keepsLatency (std::size_t source) noexcept;
    bool runPlugin (std::size_t source, int numSamples, const juce::MidiBuffer&, bool soundChanged);

    std::array<std::unique_ptr<Lane>, sourceCount> lanes;
    std::unique_ptr<BuiltInSounds> sounds;
    juce::MidiBuffer pluginMidi;
    int maxBlock = 0;
};

} // namespace corvane
