/*
 * Drives one host process through the shared block. Starting lays out the block and launches the
 * process. Each command then stores a code and a new sequence number, wakes the host and polls
 * until the host acknowledges that number. Parameters have to be in the block before their command
 * is sent, and results are read once it has succeeded. What the block says is compared with
 * counters and rates kept on this side, and the timings and the exit end up in the history.
 */
#include "plugins/PluginHostChannel.h"

#include "core/SteadyClock.h"

namespace corvane
{
namespace
{

using namespace std::chrono_literals;

constexpr auto answerPollInterval = 2ms;
constexpr auto maxWaitAfterKill = 3000ms;

// The default covers release, snapshot and program.
constexpr std::chrono::milliseconds timeoutOf (PluginHostCommand command)
{
    switch (command)
    {
        case PluginHostCommand::load: return 30s;
        case PluginHostCommand::prepare:
        case PluginHostCommand::showEditor:
        case PluginHostCommand::hideEditor: return 5s;
        case PluginHostCommand::shutdown: return 300ms;
        default: return 3s;
    }
}

} // namespace

// The status is read from memory that the host can write, so the default also catches numbers
// outside the enumeration, next to failed and invalid.
PluginFailure failureFor (PluginHostStatus status)
{
    switch (status)
    {
        case PluginHostStatus::ok: return PluginFailure::none;
        case PluginHostStatus::latencyInvalid: return PluginFailure::latencyInvalid;
        case PluginHostStatus::signalInvalid: return PluginFailure::signalInvalid;
        case PluginHostStatus::overflow: return PluginFailure::notResponding;
        default: return PluginFailure::exchangeError;
    }
}

platform::ChildProcess::Options hostCommandLine (const juce::File& executable, int mapping, int audioEvent,
                                                 int commandEvent)
{
    platform::ChildProcess::Options options { .program = executable.getFullPathName().toStdString(),
                                              .arguments = { pluginWorkerOption },
                                              .inheritedDescriptors = { mapping, audioEvent, commandEvent } };

    // The order is mapping, audio event, command event: handles 5, 6 and 7 give "--plugin-worker 5
    // 6 7".
    for (const auto handle : options.inheritedDescriptors)
        options.arguments.push_back (std::to_string (handle));

    return options;
}

bool PluginHostChannel::start (const juce::File& executable)
{
    mapping = platform::SharedMemory::create (memoryLabel, sizeof (PluginHostBlock));

    if (mapping == nullptr || ! audioEvent.isValid() || ! commandEvent.isValid())
        return false;

    // Setting the lowest bit makes the nonce odd. Steps of 2 keep it odd, even on wrap-around, so
    // it never becomes 0.
    nonce = static_cast<std::uint64_t> (juce::Random().nextInt64()) | 1;
    // Runs the member initialisers in the mapped memory, header included, and has to come before
    // the process that reads them. The mapping keeps ownership of the memory.
    shared = new (mapping->data()) PluginHostBlock;
    shared->nonce = nonce;

    process = platform::ChildProcess::start (
        hostCommandLine (executable, mapping->handle(), audioEvent.handle(), commandEvent.handle()));
    return process != nullptr;
}

void PluginHostChannel::shutdown()
{
    // The process is tested first, so that a call without one does not use up the flag.
    if (process == nullptr || std::exchange (shutDown, true))
        return;

    const auto began = SteadyClock::now();
    // Sent directly rather than through command, so that the history keeps the last command before
    // the shutdown.
    send (PluginHostCommand::shutdown);

    if (const auto exit = process->waitForExit (timeoutOf (PluginHostCommand::shutdown)))
    {
        past.exitCode = exit->code;
    }
    else
    {
        past.killed = true;
        process->kill();

        // The exit code stays empty if even the killed process is not gone in time.
        if (process->waitForExit (maxWaitAfterKill))
            past.exitCode = killedExitCode;
    }

    past.shutdownMs = millisecondsSince (began);
}

bool PluginHostChannel::writePlugin (const juce::PluginDescription& description, bool instrument,
                                     const juce::MemoryBlock& state)
{
    shared->instrument = instrument ? 1 : 0;
    // A description that does not fit leaves the state unwritten too, so the block may then hold a
    // mixture and no load should follow.
    return shared->writeDescription (description.createXml()->toString().toStdString())
           && shared->writeState ({ state.begin(), state.getSize() });
}

std::uint64_t PluginHostChannel::writeFormat (double rate, int blockSize)
{
    sampleRate = rate;
    nonce += 2;

    shared->sampleRate = sampleRate;
    shared->maxBlock = static_cast<std::uint32_t> (blockSize);
    shared->nonce = nonce;
    return nonce;
}

PluginFailure PluginHostChannel::command (PluginHostCommand code, const std::function<bool()>& isCancelled)
{
    const auto began = SteadyClock::now();
    past.lastCommand = code;
    past.timedOut = false;

    // Reset before sending, since afterwards it could overwrite the host's result.
    shared->status = PluginHostStatus::ok;
    send (code);
    const auto failure = awaitAnswer (timeoutOf (code), isCancelled);

    past.commandMs = millisecondsSince (began);
    return failure;
}

void PluginHostChannel::send (PluginHostCommand code)
{
    shared->command = code;
    // Stored after the command, so that a host that sees the new number also finds the code and
    // parameters that belong to it.
    shared->sequence = ++commandCounter;
    commandEvent.set();
}

PluginFailure PluginHostChannel::awaitAnswer (std::chrono::milliseconds timeout,
                                              const std::function<bool()>& isCancelled)
{
    const auto deadline = SteadyClock::now() + timeout;

    while (shared->acknowledged != commandCounter)
    {
        if (! isRunning())
            return PluginFailure::hostEnded;

        // Recorded before the cancellation is looked at: both return notResponding, and only this
        // flag tells them apart.
        past.timedOut = SteadyClock::now() >= deadline;

        if (past.timedOut || isCancelled())
            return PluginFailure::notResponding;

        // Serves as the pause between polls, and ends early if the host exits.
        process->waitForExit (answerPollInterval);
    }

    return failureFor (shared->status);
}

std::optional<PluginHostReply> PluginHostChannel::readReply() const
{
    const auto json = shared->readReply();
    // Decoded at our own copy of the rate, because the latency limit depends on it and the host
    // could alter the one in the block.
    return json ? PluginHostReply::decode (*json, sampleRate) : std::nullopt;
}

std::optional<juce::MemoryBlock> PluginHostChannel::readState() const
{
    if (const auto bytes = shared->readState())
        return juce::MemoryBlock (bytes->data(), bytes->size());

    return std::nullopt;
}

} // namespace corvane
