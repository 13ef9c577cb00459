/*
 * Carries out a plug-in's control requests against its host process. Each request checks that it
 * makes sense now, sends commands through the channel and copies what comes back into `plugin`,
 * `diagnostics` and `owner`. The helpers build on each other: `command` sends, `commandWithReply`
 * also adopts the reply, `commandWithState` also keeps the state. When one of them returns false,
 * `fail` has already dropped the channel, so the caller must not touch it again.
 */
#include "core/Text.h"
#include "plugins/PluginRemoteImpl.h"

namespace corvane
{

juce::String PluginRemote::Impl::load (const juce::PluginDescription& description, bool instrument,
                                       const juce::MemoryBlock& state)
{
    if (state.getSize() > sizeof (PluginHostBlock::state))
        return "Plugin state exceeds 16 MB";

    // The present host plays on until the new one has proved itself.
    auto candidate = std::make_unique<PluginHostChannel>();

    // Until `closeHost` below, a failure touches only the candidate and the diagnostics; the
    // channel, the saved plug-in and the failure state stay as they were.
    if (! candidate->start (hostExecutable))
    {
        recordExit (*candidate, PluginFailure::hostNotStarted, PluginHostEvent::load);
        return utf8 ("Не найден или не запускается CorvanePluginHost. Переустановите клиент.");
    }

    if (! candidate->writePlugin (description, instrument, state))
        return "Plugin description too large";

    if (const auto failure = candidate->command (PluginHostCommand::load, isCancelled); failure != PluginFailure::none)
    {
        recordExit (*candidate, failure, PluginHostEvent::load);
        return utf8 ("Плагин не загрузился или завершил свой процесс. Прежний плагин сохранён.");
    }

    const auto reply = candidate->readReply();
    const auto hostState = candidate->readState();

    if (! reply || ! hostState)
    {
        recordExit (*candidate, PluginFailure::exchangeError, PluginHostEvent::load);
        return utf8 ("Плагин сообщил недопустимые данные.");
    }

    // Stops audio and waits for the audio thread to leave the exchange; moving the candidate in
    // first would replace the channel under its hands.
    closeHost();
    channel = std::move (candidate);

    {
        const std::scoped_lock lock (stateLock);
        // Without a given state the host's own is kept, so that a later restart has something to
        // hand over.
        plugin = { description, instrument, state.isEmpty() ? *hostState : state, *reply };
    }

    adopt (*reply);
    owner.hostProcessId = channel->processId();
    owner.isLoaded = true;
    owner.failureState = PluginFailure::none;
    return {};
}

juce::String PluginRemote::Impl::prepare (const AudioWish& format)
{
    if (channel == nullptr)
        return "Plugin is not loaded";

    // The audio thread reads the block size and the nonce without a lock, so it must be out of the
    // exchange before they change.
    stopAudio();
    const auto nonce = channel->writeFormat (format.rate, format.blockSize);

    if (! commandWithReply (PluginHostCommand::prepare))
        return "Plugin preparation failed";

    owner.preparedBlock = format.blockSize;
    owner.streamNonce = nonce;
    owner.failureState = PluginFailure::none;
    blocksSent = 0;
    wasAwaitingBlocks = false;
    lastProgress = SteadyClock::now();

    const std::scoped_lock lock (wishLock);
    // A newer wish wins: if this format has serial 5 and `wishSilence` made it 6 during the
    // command, audio stays off. The lock makes comparing and setting one step.
    owner.active = wish.serial == format.serial;
    return {};
}

juce::String PluginRemote::Impl::release()
{
    stopAudio();

    // A failing command still gives an empty result here; it shows in the failure state that
    // `fail` sets.
    if (channel != nullptr)
        commandWithState (PluginHostCommand::release);

    return {};
}

juce::String PluginRemote::Impl::snapshot()
{
    // Asks for the wish, not `owner.active`, so a preparation that is still to come refuses this
    // as well.
    if (currentWish().wanted || channel == nullptr)
        return "Plugin is running or unavailable";

    return commandWithState (PluginHostCommand::snapshot) ? "" : "Cannot capture plugin state";
}

juce::String PluginRemote::Impl::program (int index)
{
    if (currentWish().wanted || channel == nullptr)
        return "Stop audio before selecting a program";

    channel->block().program = index;
    // Fetches the state too, so that a restart brings back the newly chosen program.
    commandWithState (PluginHostCommand::program);
    return {};
}

juce::String PluginRemote::Impl::editor (bool show)
{
    if (channel != nullptr)
        command (show ? PluginHostCommand::showEditor : PluginHostCommand::hideEditor);

    return {};
}

juce::String PluginRemote::Impl::restart()
{
    // The plug-in may have been removed since the restart was asked for.
    if (! owner.isLoaded)
        return "Plugin is not loaded";

    std::unique_lock lock (stateLock);
    ++diagnostics.restarts;
    // `load` takes references and later overwrites `plugin`, so it gets a copy; it also takes
    // `stateLock` itself, so the lock must be released first.
    const auto last = plugin;
    lock.unlock();

    closeHost();

    if (const auto error = load (last.description, last.instrument, last.savedState); error.isNotEmpty())
    {
        // The channel is already gone, so this records no second exit and only sets the failure
        // state, which `load` leaves alone. `isLoaded` stays true, and a restart can be tried
        // again.
        fail (PluginFailure::hostNotStarted);
        return error;
    }

    // Read only now, so that a wish changed during the load counts.
    const auto format = currentWish();
    return format.wanted ? prepare (format) : juce::String();
}

juce::String PluginRemote::Impl::clear()
{
    closeHost();
    // Makes a restart that is still queued end without loading anything.
    owner.isLoaded = false;
    owner.failureState = PluginFailure::none;

    const std::scoped_lock lock (stateLock);
    plugin = {};
    return {};
}

bool PluginRemote::Impl::command (PluginHostCommand code)
{
    if (const auto failure = channel->command (code, isCancelled); failure != PluginFailure::none)
    {
        fail (failure);
        return false;
    }

    const std::scoped_lock lock (stateLock);
    diagnostics.lastCommandMs = channel->history().commandMs;
    return true;
}

bool PluginRemote::Impl::commandWithReply (PluginHostCommand code)
{
    // An unreadable reply costs the host its life even though the command itself succeeded.
    if (! command (code))
        return false;

    const auto reply = channel->readReply();

    if (reply)
        adopt (*reply);
    else
        fail (PluginFailure::exchangeError);

    return reply.has_value();
}

bool PluginRemote::Impl::commandWithState (PluginHostCommand code)
{
    if (! commandWithReply (code))
        return false;

    auto state = channel->readState();

    if (! state)
    {
        fail (PluginFailure::exchangeError);
        return false;
    }

    // A plug-in that has nothing to say must not wipe out the sound saved before.
    const std::scoped_lock lock (stateLock);

    if (! state->isEmpty())
        plugin.savedState = std::move (*state);

    return true;
}

// Needs `channel` for the command time, so `load` calls it only after moving the candidate in.
void PluginRemote::Impl::adopt (const PluginHostReply& reply)
{
    const std::scoped_lock lock (stateLock);
    plugin.reply = reply;
    diagnostics.lastCommandMs = channel->history().commandMs;
    owner.inputs = reply.inputs;
    owner.outputs = reply.outputs;
    owner.reportedLatency = reply.latency;
}

} // namespace corvane
