/*
 * Watches over the host process and passes audio to it. The supervisor thread alternates between
 * running one queued request and checking the host, and it alone replaces or drops the channel.
 * The audio thread uses that channel without a lock: `audioUsers` announces it, `owner.active`
 * admits it, and `stopAudio` clears the flag and waits for the count to reach zero before the
 * channel may go. Wishes for audio or silence carry a serial, by which `prepare` notices that it
 * has been overtaken.
 */
#include "platform/Threads.h"
#include "plugins/PluginRemoteImpl.h"

#include <thread>

namespace corvane
{
namespace
{

using namespace std::chrono_literals;

// How long the supervisor waits for a request between two looks at a living host. Without a host
// there is nothing to look at, and a new request wakes it anyway.
constexpr auto watchInterval = 5ms;
constexpr auto idleInterval = 1000ms;
constexpr auto maxStall = 500ms;

} // namespace

PluginRemote::Impl::Impl (PluginRemote& remote, const juce::File& executable)
    : Thread ("Corvane plugin supervisor"), owner (remote), hostExecutable (executable)
{
    // Without a supervisor nobody would answer a request; a closed queue answers at once.
    if (! startThread())
        requests.close();
}

PluginRemote::Impl::~Impl()
{
    requests.close();
    // Waits without limit, because the thread uses this object's members and closes the host on
    // its way out.
    waitForThreadToExit (-1);
}

std::future<juce::String> PluginRemote::Impl::post (PluginRequestQueue::Job job)
{
    return requests.post (
        [this, body = std::move (job)]() -> juce::String
        {
            // The queue's jobs must not throw, so an exception becomes a failure and a text for
            // the waiting caller.
            try
            {
                return body();
            }
            catch (const std::exception&)
            {
                fail (PluginFailure::hostNotStarted);
                return "Plugin control failed";
            }
        });
}

PluginRemote::Impl::AudioWish PluginRemote::Impl::wishAudio (double rate, int blockSize)
{
    const std::scoped_lock lock (wishLock);
    wish = { .wanted = true, .rate = rate, .blockSize = blockSize, .serial = wish.serial + 1 };
    owner.active = false;
    return wish;
}

void PluginRemote::Impl::wishSilence()
{
    const std::scoped_lock lock (wishLock);
    wish = { .serial = wish.serial + 1 };
    // Only bars further blocks; one already in the exchange may still finish, which `stopAudio`
    // waits for.
    owner.active = false;
}

PluginRemote::Impl::AudioWish PluginRemote::Impl::currentWish()
{
    const std::scoped_lock lock (wishLock);
    return wish;
}

bool PluginRemote::Impl::exchangeAudio (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    // Announced before the flag is read, so that `stopAudio` either is seen here or sees this thread.
    ++audioUsers;
    const bool ready = owner.active;

    if (ready)
    {
        const PluginAudioExchange::Stream stream { owner.streamNonce, owner.generation,
                                                   static_cast<std::uint32_t> (owner.preparedBlock) };
        const auto outcome = exchange.process (channel->block(), stream, buffer, midi);

        if (outcome.lateFrames > 0)
        {
            owner.lateFrameCount += static_cast<std::int64_t> (outcome.lateFrames);
            ++owner.lateBlockCount;
        }

        if (outcome.sent)
        {
            // `hasStalled` holds this against the host's processed count, so only blocks really
            // sent may raise it.
            ++blocksSent;
            channel->wakeAudio();
        }
    }

    // Must follow the last use of the channel, which may be destroyed as soon as the count is
    // zero.
    --audioUsers;
    return ready;
}

void PluginRemote::Impl::stopAudio()
{
    // The flag goes first, or new blocks could keep the count up. The audio thread must not call
    // this from within the exchange, as it would wait for itself.
    owner.active = false;

    while (audioUsers > 0)
        std::this_thread::sleep_for (1ms);
}

void PluginRemote::Impl::run()
{
    platform::setCurrentThreadName (getThreadName().toRawUTF8());

    while (requests.runNext (channel != nullptr ? watchInterval : idleInterval))
        if (channel != nullptr)
            supervise();

    closeHost();
}

void PluginRemote::Impl::supervise()
{
    // Read before `fail` clears it. A host that ended during audio is recorded as an audio event,
    // otherwise under its last command.
    const bool active = owner.active;

    if (! channel->isRunning())
        fail (PluginFailure::hostEnded, active ? std::optional (PluginHostEvent::audio) : std::nullopt);
    else if (! active)
        return;
    else if (const auto fault = failureFor (channel->block().audioStatus); fault != PluginFailure::none)
        fail (fault, PluginHostEvent::audio);
    else if (hasStalled())
        fail (PluginFailure::notResponding, PluginHostEvent::audio);
}

bool PluginRemote::Impl::hasStalled()
{
    // The clock starts when a block is first seen waiting: a host that was given nothing to do has not stalled,
    // however long ago this thread last looked.
    const auto now = SteadyClock::now();
    const auto processed = channel->block().processed.load();
    const bool awaitingBlocks = blocksSent > processed;

    // With 11 blocks sent and 10 processed, the first look sets the clock and later looks leave
    // it; after more than 500 ms at 10 the host has stalled. Any progress starts the clock again.
    if (processed != processedSeen || ! awaitingBlocks || ! wasAwaitingBlocks)
        lastProgress = now;

    processedSeen = processed;
    wasAwaitingBlocks = awaitingBlocks;
    return now - lastProgress > maxStall;
}

void PluginRemote::Impl::fail (PluginFailure reason, std::optional<PluginHostEvent> event)
{
    stopAudio();
    owner.failureState = reason;

    // The cast relies on commands and events sharing their numeric values.
    if (channel != nullptr)
        recordExit (*channel, reason, event.value_or (static_cast<PluginHostEvent> (channel->history().lastCommand)));

    channel.reset();
    owner.hostProcessId = 0;
}

void PluginRemote::Impl::closeHost()
{
    stopAudio();

    if (channel == nullptr)
        return;

    channel->shutdown();

    // An unknown exit code counts as zero, so it is recorded only if the host had to be killed.
    if (const auto& history = channel->history(); history.killed || history.exitCode.value_or (0) != 0)
        recordExit (*channel, history.killed ? PluginFailure::notResponding : PluginFailure::hostEnded,
                    PluginHostEvent::shutdown);

    channel.reset();
    owner.hostProcessId = 0;
}

void PluginRemote::Impl::recordExit (PluginHostChannel& host, PluginFailure reason, PluginHostEvent event)
{
    // Comes first, so that the history includes how the process ended, and stays outside the lock
    // because it may take time. After `closeHost` this is a second shutdown, which the channel
    // must tolerate.
    host.shutdown();
    const auto& history = host.history();
    const bool duringAudio = event == PluginHostEvent::audio;

    const std::scoped_lock lock (stateLock);
    diagnostics.lastEvent = event;
    diagnostics.reason = reason;
    diagnostics.exitKnown = history.exitCode.has_value();
    diagnostics.exitCode = history.exitCode.value_or (0);
    diagnostics.lastCommandMs = history.commandMs;
    ++diagnostics.events;

    if (history.timedOut || (reason == PluginFailure::notResponding && (duringAudio || history.killed)))
        ++diagnostics.timeouts;

    // For audio this is the time since the last progress, the shutdown above included.
    if (duringAudio)
        diagnostics.eventMs = millisecondsSince (lastProgress);
    else
        diagnostics.eventMs = event == PluginHostEvent::shutdown ? history.shutdownMs : history.commandMs;
}

} // namespace corvane
