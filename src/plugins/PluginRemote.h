#pragma once

#include "plugins/PluginBackend.h"

namespace corvane
{

/** Runs a plug-in in a host process, a new one for every load, and mutes it when that process fails.

    This class is the callers' side: it turns their operations into requests and answers their questions from what
    the host last reported. `Impl`, on a thread of its own, carries the requests out and watches the host. */
class PluginRemote final : public PluginBackend
{
public:
    /** CorvanePluginHost in the folder of this program. */
    static juce::File installedHost();

    explicit PluginRemote (const juce::File& hostExecutable = installedHost());
    /** Gives up what is pending and waits until the host is gone. */
    ~PluginRemote() override;

    juce::String load (const juce::PluginDescription&, bool instrument, const juce::MemoryBlock& state) override;
    void clear() override;
    void restart() override;
    void cancel() override;
    bool busy() const noexcept override;
    bool waitIdle (int milliseconds) override;

    void prepare (double rate, int blockSize) override;
    void release() override;
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void resetStream() noexcept override { ++generation; }

    bool loaded() const noexcept override { return isLoaded; }
    bool prepared() const noexcept override { return active; }
    PluginFailure failure() const noexcept override { return failureState; }
    std::int64_t streamStamp() const noexcept override { return static_cast<std::int64_t> (streamNonce.load()); }
    int latency() const noexcept override;
    int inputChannels() const noexcept override { return inputs; }
    int outputChannels() const noexcept override { return outputs; }
    std::int64_t lateFrames() const noexcept override { return lateFrameCount; }

    bool snapshot() override;
    juce::MemoryBlock state() const override;
    int programCount() const override;
    juce::String programName (int index) const override;
    int currentProgram() const override;
    void program (int index) override;

    void editor (bool show) override;
    juce::String name() const override;
    juce::PluginDescription description() const override;
    PluginHostDiagnostics diagnostics() const override;

    /** Of the current host; 0 without one. */
    int processId() const noexcept { return hostProcessId; }

private:
    class Impl;

    // What the audio thread reads and writes.
    std::atomic<bool> isLoaded { false };
    std::atomic<bool> active { false }; ///< Blocks may be exchanged.
    std::atomic<PluginFailure> failureState { PluginFailure::none };
    std::atomic<int> inputs { 0 }, outputs { 0 }, reportedLatency { 0 }, preparedBlock { 0 };
    std::atomic<std::uint64_t> streamNonce { 0 }, generation { 1 }, lateBlockCount { 0 };
    std::atomic<std::int64_t> lateFrameCount { 0 };

    std::atomic<int> hostProcessId { 0 };

    // Last, because its thread uses all of the above until it is gone.
    const std::unique_ptr<Impl> impl;
};

} // namespace corvane
