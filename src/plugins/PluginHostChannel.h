#pragma once

#include "platform/ChildProcess.h"
#include "platform/SharedEvent.h"
#include "platform/SharedMemory.h"
#include "plugins/PluginFailure.h"
#include "plugins/PluginHostBlock.h"
#include "plugins/PluginHostReply.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{

/** The failure that a host's command status or audio status amounts to. */
PluginFailure failureFor (PluginHostStatus);

/** How a host is started: its path, its option and the three handles, which are all that it inherits. */
platform::ChildProcess::Options hostCommandLine (const juce::File& executable, int mapping, int audioEvent,
                                                 int commandEvent);

/** One host process with the block and the two events that it shares with us.
    It belongs to one thread, apart from `block` and `wakeAudio`, which the audio thread uses as well.
    Everything but `shutdown` and `history` needs a successful `start`. */
class PluginHostChannel
{
public:
    /** What debuggers and process monitors call the shared block. */
    static constexpr const char* memoryLabel = "corvane-plugin-host";

    /** The exit code recorded for a host that had to be killed, which tells it from one that others killed. */
    static constexpr int killedExitCode = 42;

    struct History
    {
        PluginHostCommand lastCommand = PluginHostCommand::none;
        double commandMs = 0.0;
        bool timedOut = false; ///< Said of the last command.

        double shutdownMs = 0.0;
        bool killed = false;
        std::optional<int> exitCode;
    };

    PluginHostChannel() = default;
    ~PluginHostChannel() { shutdown(); }

    bool start (const juce::File& executable);
    bool isRunning() const { return process->isRunning(); }
    int processId() const noexcept { return process->id(); }

    /** Asks the host to exit and kills it if it does not. Only the first call does anything. */
    void shutdown();
    const History& history() const noexcept { return past; }

    /** The parameters of a load. False when they do not fit. */
    bool writePlugin (const juce::PluginDescription&, bool instrument, const juce::MemoryBlock& state);
    /** The parameters of a preparation. Returns its nonce. */
    std::uint64_t writeFormat (double rate, int blockSize);

    /** Sends the command and waits until it is answered, times out or is cancelled, or the host ends.
        After a failure the host is in no known state and has to go. */
    PluginFailure command (PluginHostCommand, const std::function<bool()>& isCancelled);

    /** The results of the last command; none when the host wrote nonsense. */
    std::optional<PluginHostReply> readReply() const;
    std::optional<juce::MemoryBlock> readState() const;

    PluginHostBlock& block() const noexcept { return *shared; }
    void wakeAudio() noexcept { audioEvent.set(); }

private:
    void send (PluginHostCommand);
    PluginFailure awaitAnswer (std::chrono::milliseconds timeout, const std::function<bool()>& isCancelled);

    std::unique_ptr<platform::SharedMemory> mapping;
    PluginHostBlock* shared = nullptr;
    platform::SharedEvent audioEvent, commandEvent;
    std::unique_ptr<platform::ChildProcess> process;

    // Our own copies of what we wrote to the block, where the host could change it.
    double sampleRate = PluginHostBlock::initialSampleRate;
    std::uint64_t nonce = 0;
    std::int32_t commandCounter = 0;

    History past;
    bool shutDown = false;
};

} // namespace corvane
