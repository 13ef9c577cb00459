/*
 * Carries out the commands that arrive through the shared block. A waiting thread turns the
 * command event into an async update, and the message thread then runs the command and writes its
 * status and acknowledgement back. Commands that load, prepare, release or shut down stop the
 * audio thread first, while a snapshot or a program change is refused as long as that thread
 * exists. Only a successful prepare starts it again.
 */
#include "host/PluginService.h"

#include "core/Text.h"
#include "plugins/PluginFormats.h"
#include "plugins/PluginHostReply.h"
#include "plugins/PluginLimits.h"

namespace corvane
{
namespace
{

using namespace std::chrono_literals;

constexpr auto maxWait = 50ms;

std::optional<juce::PluginDescription> decodeDescription (const std::optional<std::string>& bytes)
{
    const auto text = bytes ? decodeUtf8 (*bytes) : std::nullopt;
    return text ? parsePluginDescription (*text) : std::nullopt;
}

} // namespace

PluginService::PluginService (PluginHostBlock& sharedBlock, platform::SharedEvent& audio,
                              platform::SharedEvent& command)
    : Thread ("Plugin commands"), block (sharedBlock), audioEvent (audio), commandEvent (command)
{
    startThread();
}

// The order matters. The exit flag is raised before the event, so the woken thread sees it; once
// that thread has ended nothing can trigger another update, so the cancel is final. The audio
// stops last, while the slot that it uses still exists.
PluginService::~PluginService()
{
    signalThreadShouldExit();
    commandEvent.set();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
    stopAudio();
}

void PluginService::run()
{
    // The flag is tested again after the wait because the destructor sets the same event to end
    // the thread.
    while (! threadShouldExit())
        if (commandEvent.wait (maxWait) && ! threadShouldExit())
            triggerAsyncUpdate();
}

void PluginService::handleAsyncUpdate()
{
    const auto sequence = block.sequence.load();

    // An event without a new number does nothing. With 4 stored and 5 in the block, the command
    // runs once; a second event finds 5 and returns. The number is stored before the command runs,
    // so one that throws is not repeated.
    if (std::exchange (lastSequence, sequence) == sequence)
        return;

    try
    {
        block.status = carryOut (block.command);
    }
    catch (const std::exception&)
    {
        block.status = PluginHostStatus::failed;
    }

    // Written last, after failures too: until this number matches, the status, reply and state may
    // still be changing.
    block.acknowledged = sequence;
}

PluginHostStatus PluginService::carryOut (PluginHostCommand command)
{
    switch (command)
    {
        case PluginHostCommand::load: return load();
        case PluginHostCommand::prepare: return prepare();
        case PluginHostCommand::snapshot: return isAudioRunning() ? PluginHostStatus::invalid : writeReplyAndState();
        case PluginHostCommand::program: return selectProgram();

        case PluginHostCommand::release:
            stopAudio();
            slot.release();
            return writeReplyAndState();

        case PluginHostCommand::showEditor: slot.showEditor(); return PluginHostStatus::ok;
        case PluginHostCommand::hideEditor: slot.hideEditor(); return PluginHostStatus::ok;

        case PluginHostCommand::shutdown:
            stopAudio();
            slot.clear();
            juce::JUCEApplicationBase::quit();
            return PluginHostStatus::ok;

        case PluginHostCommand::none: break;
    }

    return PluginHostStatus::invalid;
}

PluginHostStatus PluginService::load()
{
    stopAudio();
    const auto description = decodeDescription (block.readDescription());
    const auto state = block.readState();

    // A description that is absent, is not UTF-8 or does not parse ends here, before the slot is
    // touched, though the audio has already stopped.
    if (! description || ! state)
        return PluginHostStatus::invalid;

    const auto error = slot.load (*description, block.instrument != 0, { state->data(), state->size() });
    return error.isEmpty() ? writeReplyAndState() : PluginHostStatus::failed;
}

PluginHostStatus PluginService::prepare()
{
    stopAudio();
    // Each value is read from the shared block once, so the values checked below are the ones
    // used, even if the block changes meanwhile.
    const auto rate = block.sampleRate.load();
    const auto maxBlock = block.maxBlock.load();
    const auto nonce = block.nonce.load();

    if (! pluginLimits::isValidRate (rate) || maxBlock == 0 || maxBlock > PluginAudioBlock::maxFrames || nonce == 0)
        return PluginHostStatus::invalid;

    // The rings and counters are reset between the end of the old audio thread and the start of
    // the new one, which begins taking blocks at once.
    block.toHost.clear();
    block.fromHost.clear();
    block.processed = 0;
    block.dropped = 0;
    block.audioStatus = PluginHostStatus::ok;

    slot.prepare (rate, static_cast<int> (maxBlock));

    if (! slot.prepared())
        return PluginHostStatus::latencyInvalid;

    const auto status = writeReply();

    // Started after the reply is written, because writeReply still queries the slot that the new
    // thread will process with.
    if (status == PluginHostStatus::ok)
        audioThread = std::make_unique<PluginAudioThread> (block, audioEvent, slot, nonce, maxBlock);

    return status;
}

PluginHostStatus PluginService::selectProgram()
{
    const auto index = block.program.load();

    // With three programs the valid indexes are 0 to 2; with none, every index is refused.
    if (isAudioRunning() || index < 0 || index >= slot.programCount())
        return PluginHostStatus::invalid;

    slot.program (index);
    return writeReplyAndState();
}

PluginHostStatus PluginService::writeReply()
{
    PluginHostReply reply;
    reply.name = slot.name();
    reply.inputs = slot.inputChannels();
    reply.outputs = slot.outputChannels();
    reply.latency = slot.latency();
    reply.currentProgram = slot.currentProgram();

    for (int index = 0; index < slot.programCount(); ++index)
        reply.programNames.add (slot.programName (index));

    return block.writeReply (reply.encode()) ? PluginHostStatus::ok : PluginHostStatus::failed;
}

PluginHostStatus PluginService::writeReplyAndState()
{
    // A reply that fails to be written ends the command before the state is fetched.
    if (const auto status = writeReply(); status != PluginHostStatus::ok)
        return status;

    const auto state = slot.state();
    return block.writeState ({ state.begin(), state.getSize() }) ? PluginHostStatus::ok : PluginHostStatus::failed;
}

} // namespace corvane
