#pragma once

#include "platform/SharedEvent.h"
#include "platform/Threads.h"
#include "plugins/PluginHostBlock.h"
#include "plugins/PluginSlot.h"

#include <thread>

namespace corvane
{

/** The host's audio thread, for the length of one preparation: takes blocks from the main program, runs the plug-in
    over them and hands them back. At the first fault it writes the audio status and ends; the main program does
    the rest. While it exists nobody else may change the slot's plug-in. */
class PluginAudioThread
{
public:
    /** Allocates all that the thread needs and starts it. Throws when either fails. */
    PluginAudioThread (PluginHostBlock&, platform::SharedEvent& audioEvent, PluginSlot&, std::uint64_t nonce,
                       std::uint32_t maxBlock);
    /** Waits for the block in hand. */
    ~PluginAudioThread();

private:
    void run();
    PluginHostStatus processBlock();
    void beginGeneration();
    void stamp (PluginAudioBlock::Stamp) noexcept;

    PluginHostBlock& shared;
    platform::SharedEvent& audioEvent;
    PluginSlot& slot;
    const std::uint64_t nonce;
    const std::uint32_t maxBlock;

    PluginAudioBlock block {};
    juce::MidiBuffer midi;
    std::uint64_t generation = 0;
    PluginStreamCursor expected;

    std::atomic<bool> audioActive { true };
    platform::RealtimeRequest realtime; ///< asks for the thread while it already plays
    std::thread thread;
};

} // namespace corvane
