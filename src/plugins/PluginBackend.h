#pragma once

#include "plugins/PluginHostDiagnostics.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{

/** One of the two places where a PluginSlot runs its plug-in; the slot documents the operations.
    The defaults suit a plug-in in this process, where nothing is ever queued, late or restarted. */
class PluginBackend
{
public:
    virtual ~PluginBackend() = default;

    virtual juce::String load (const juce::PluginDescription&, bool instrument, const juce::MemoryBlock& state) = 0;
    virtual void clear() = 0;
    virtual void restart() {}
    virtual void cancel() {}
    virtual bool busy() const noexcept { return false; }
    virtual bool waitIdle (int /*milliseconds*/) { return true; }

    virtual void prepare (double rate, int blockSize) = 0;
    virtual void release() = 0;

    virtual void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) = 0;
    virtual void resetStream() noexcept {}
    virtual bool loaded() const noexcept = 0;
    virtual bool prepared() const noexcept = 0;
    virtual PluginFailure failure() const noexcept = 0;
    virtual std::int64_t streamStamp() const noexcept = 0;
    virtual int latency() const noexcept = 0;
    virtual int inputChannels() const noexcept = 0;
    virtual int outputChannels() const noexcept = 0;
    virtual std::int64_t lateFrames() const noexcept { return 0; }

    virtual bool snapshot() = 0;
    virtual juce::MemoryBlock state() const = 0;
    virtual int programCount() const = 0;
    virtual juce::String programName (int index) const = 0;
    virtual int currentProgram() const = 0;
    virtual void program (int index) = 0;

    virtual void editor (bool show) = 0;
    virtual juce::String name() const = 0;
    virtual juce::PluginDescription description() const = 0;
    virtual PluginHostDiagnostics diagnostics() const { return { .reason = failure() }; }
};

} // namespace corvane
