#pragma once

#include "plugins/PluginHostDiagnostics.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace corvane
{

class PluginBackend;

/** Holds the plug-in of one audio source and hides where it runs.

    Out of process (the main program) the plug-in lives in a CorvanePluginHost of its own, whose crash only mutes
    this slot. Any thread but the audio thread may then call anything; operations marked "queued" return at once
    and run later, in order, on the slot's supervisor thread.

    In process (the host program) everything happens at once and belongs to the message thread, which must leave
    the plug-in alone while `process` may run.

    In both modes the operations under "Audio thread" neither lock nor allocate. */
class PluginSlot
{
public:
    /** The largest plug-in state that is loaded or stored. */
    static constexpr std::size_t maxStateBytes = 16 * 1024 * 1024;

    explicit PluginSlot (bool inProcess);
    ~PluginSlot();

    // Loading

    /** Replaces the plug-in, giving it `state` unless that is empty, and waits for the outcome.
        Returns an empty text, or the reason for the user; the previous plug-in is then kept. */
    juce::String load (const juce::PluginDescription&, bool instrument, const juce::MemoryBlock& state);
    /** Removes the plug-in, cancelling whatever is pending, and waits until it is gone. */
    void clear();
    /** Queued. Starts a new host with the last captured state and resumes audio if it was running. */
    void restart();
    /** Makes the operations pending right now give up, at the cost of their host. Later ones are not affected. */
    void cancel();
    /** True while operations are queued or running. */
    bool busy() const noexcept;
    /** False when the slot is still busy after that time. */
    bool waitIdle (int milliseconds);

    // Running

    /** Queued; `prepared` turns true once audio can flow. */
    void prepare (double rate, int blockSize);
    /** Queued, though `prepared` turns false at once. Captures the plug-in's state. */
    void release();

    // Audio thread (and, `process` apart, any other)

    /** Processes two channels in place. A slot that is not prepared, or fails, leaves silence. */
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&);
    /** Drops the audio still on its way through the host and silences the notes sounding there. */
    void resetStream() noexcept;
    bool runsInProcess() const noexcept { return inProcess; }
    /** Stays true after a failure, so that the plug-in can be restarted. */
    bool loaded() const noexcept;
    bool prepared() const noexcept;
    PluginFailure failure() const noexcept;
    /** Changes with every successful preparation and is never 0 after one. */
    std::int64_t streamStamp() const noexcept;
    /** In samples; out of process it includes the two blocks that the round trip takes. */
    int latency() const noexcept;
    int inputChannels() const noexcept;
    int outputChannels() const noexcept;
    /** Output frames replaced by silence because the host returned them too late. */
    std::int64_t lateFrames() const noexcept;

    // State and programs

    /** Captures the plug-in's state and waits for it. False while prepared or without a working plug-in. */
    bool snapshot();
    /** Out of process the state last captured; in process the present one, empty while prepared. */
    juce::MemoryBlock state() const;
    /** At most 4096. */
    int programCount() const;
    /** Empty for an index outside the list. */
    juce::String programName (int index) const;
    int currentProgram() const;
    /** Queued. Ignored while audio runs. */
    void program (int index);

    // For the user interface

    /** Queued. Shows the plug-in's own editor, or a generic one, in a window of the process it runs in. */
    void showEditor();
    /** Queued. */
    void hideEditor();
    juce::String name() const;
    juce::PluginDescription description() const;
    /** The failure in the user's words; without one, a note while busy and otherwise nothing. */
    juce::String statusText() const;
    PluginHostDiagnostics diagnostics() const;

private:
    const bool inProcess;
    const std::unique_ptr<PluginBackend> backend;
};

} // namespace corvane
