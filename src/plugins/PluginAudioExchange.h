#pragma once

#include "plugins/PluginHostBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{

/** The audio thread's side of the two rings: sends each block to the host and plays what came back exactly two
    maximum block lengths later. One length lets the host finish a block; the other absorbs uneven callbacks.

    It never waits, locks or allocates. Output that is late becomes silence, and what follows keeps its place in
    time. A fault is only written to the shared block's audio status, for the supervisor to act on. */
class PluginAudioExchange
{
public:
    static constexpr int delayInBlocks = 2;

    struct Stream
    {
        std::uint64_t nonce = 0;
        std::uint64_t generation = 0;
        std::uint32_t maxBlock = 0;

        bool operator== (const Stream&) const = default;
    };

    struct Outcome
    {
        bool sent = false; ///< The host has a new block and needs waking.
        std::uint64_t lateFrames = 0;
    };

    /** Replaces the two channels by the host's output. A stream other than the last call's starts from silence. */
    Outcome process (PluginHostBlock&, const Stream&, juce::AudioBuffer<float>&, const juce::MidiBuffer&) noexcept;

private:
    void begin (const Stream&) noexcept;
    bool pack (const juce::AudioBuffer<float>&, const juce::MidiBuffer&) noexcept;
    std::uint64_t play (PluginHostBlock&, juce::AudioBuffer<float>&) noexcept;
    bool receive (PluginHostBlock&) noexcept;
    bool send (PluginHostBlock&) noexcept;

    Stream stream;
    PluginStreamCursor sending, receiving;
    PluginAudioBlock outBlock {}, inBlock {};
    bool havePending = false; ///< `inBlock` has frames that are yet to be played.
    int popsLeft = 0;
};

} // namespace corvane
