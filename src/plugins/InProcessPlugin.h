/*
 * Declares the backend that answers straight from a plug-in instance, with neutral values such as
 * 0 or an empty name while nothing is loaded. A plug-in must be loaded and then prepared before
 * `process` lets it sound. The private listener base keeps the announced latency current, and
 * `process` compares that with the figure noted by `prepare`.
 */
#pragma once

#include "plugins/PluginBackend.h"
#include "plugins/PluginEditorWindow.h"

#include <atomic>

namespace corvane
{

/** Runs a plug-in in this process, always as stereo in and out, and mutes it when its output or latency goes wrong.
    Everything belongs to the message thread but `process` and `failure`. */
class InProcessPlugin final : public PluginBackend, private juce::AudioProcessorListener
{
public:
    InProcessPlugin();
    ~InProcessPlugin() override;

    juce::String load (const juce::PluginDescription&, bool instrument, const juce::MemoryBlock& state) override;
    void clear() override;

    void prepare (double rate, int blockSize) override;
    void release() override;
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool loaded() const noexcept override { return instance != nullptr; }
    // A failure makes this false but leaves `isPrepared` set, so `release` still knows that the
    // instance holds resources.
    bool prepared() const noexcept override { return isPrepared && failure() == PluginFailure::none; }
    PluginFailure failure() const noexcept override { return failureState; }
    // Grows with each successful `prepare` and is not reset by `clear`, so a new stream never
    // repeats an earlier stamp.
    std::int64_t streamStamp() const noexcept override { return prepareCount; }
    int latency() const noexcept override { return announcedLatency; }
    int inputChannels() const noexcept override { return loaded() ? instance->getTotalNumInputChannels() : 0; }
    int outputChannels() const noexcept override { return loaded() ? instance->getTotalNumOutputChannels() : 0; }

    // Nothing has to be fetched first; the answer is the same condition under which `state` reads
    // the instance.
    bool snapshot() override { return loaded() && ! isPrepared; }
    juce::MemoryBlock state() const override;
    int programCount() const override;
    juce::String programName (int index) const override;
    int currentProgram() const override { return loaded() ? instance->getCurrentProgram() : 0; }
    void program (int index) override;

    void editor (bool show) override;
    juce::String name() const override { return loaded() ? instance->getName() : juce::String(); }
    juce::PluginDescription description() const override { return loadedDescription; }

private:
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription&, bool instrument,
                                                               const juce::MemoryBlock& state, juce::String& error);
    PluginFailure render (juce::AudioBuffer<float>&, juce::MidiBuffer&);

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    // The base class demands this override, but parameter changes affect nothing kept here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Declared after `instance`, so it is destroyed before it.
    std::unique_ptr<PluginEditorWindow> editorWindow;
    juce::PluginDescription loadedDescription;

    double sampleRate = 48000.0;
    // Written by `prepare` before `isPrepared` is raised, then only compared against while blocks
    // run.
    int preparedLatency = 0;
    std::int64_t prepareCount = 0;
    std::atomic<int> announcedLatency { 0 }; ///< the instance's own figure is not for the audio thread to read
    std::atomic<bool> isPrepared { false };
    std::atomic<PluginFailure> failureState { PluginFailure::none };
};

} // namespace corvane
