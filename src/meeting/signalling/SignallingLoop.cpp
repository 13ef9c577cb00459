/*
 * Drives an admitted meeting in rounds until something ends it, then tells how it ended. A round
 * posts signals, polls, handles the events and does the timed work, with goesOn() asked in between
 * because a step can end the meeting. Replies steer the loop through two members: end closes it
 * for good, while retry stops the posting of signals and asks for a pause. The poll is what renews
 * the lease, so the work ahead of it is bounded.
 */
#include "meeting/signalling/SignallingLoop.h"

#include "core/Text.h"
#include "meeting/messages/MessageValues.h"

namespace corvane
{
namespace
{
using namespace std::chrono_literals;

// A burst of candidates must not keep the poll, and with it the lease, waiting.
constexpr int maxSignalsPerRound = 8;
constexpr auto maxSignalTimePerRound = 500ms;

constexpr auto retryDelay = 250ms;
constexpr auto statsInterval = 2s;
constexpr auto iceRetryInterval = 60s;

// Status 0 covers a lost connection, a time-out and an unusable 200. 429 is not among these:
// sendSignals() adds it for itself, while a poll answered with it ends the meeting.
bool isTransient (int status)
{
    return status == HttpStatus::none || status >= HttpStatus::serverError;
}
} // namespace

MeetingEnd MeetingEnd::left()
{
    return { utf8 ("Вы вышли из встречи"), false };
}

MeetingEnd MeetingEnd::broken()
{
    return { utf8 ("Не удалось запустить музыкальную связь. Откройте диагностику соединения."), true };
}

SignallingLoop::SignallingLoop (SignallingClient& signallingClient, MeetingLease& meetingLease, SnapshotStore& store,
                                Credentials ownCredentials, Listener loopListener, SteadyClock::duration iceInterval)
    : client (signallingClient),
      lease (meetingLease),
      snapshots (store),
      credentials (std::move (ownCredentials)),
      listener (std::move (loopListener)),
      iceRefreshInterval (iceInterval)
{
}

MeetingEnd SignallingLoop::run()
{
    while (goesOn())
        runRound();

    // An end given by a reply takes precedence over a stop or a lost lease that came at the same
    // time.
    if (end)
        return *end;

    // The watchdog can be behind the stop too, so isStopping() alone does not mean that the user
    // left.
    if (client.isStopping() && ! lease.hasExpired())
        return MeetingEnd::left();

    const auto lost = utf8 ("Связь с сервером потеряна. Встреча закрыта по тайм-ауту.");
    snapshots.recordFailure ("Lease", lost + utf8 (" Проверьте интернет и войдите снова."));
    return { lost, true };
}

bool SignallingLoop::goesOn() const
{
    return ! end && ! client.isStopping() && lease.holds();
}

void SignallingLoop::runRound()
{
    retry = false;
    sendSignals();

    if (! goesOn())
        return;

    const auto reply = poll();

    // Never two interruptions in a row, or a stream of offers could starve the lease.
    interruptible = reply.status == HttpStatus::ok;

    // The next round starts without a pause and posts the description for which this poll was cut
    // short.
    if (reply.cancelled)
        return;

    handlePollReply (reply);

    if (! goesOn())
        return;

    runPeriodicWork();

    // A failed signal also leads here, even when the poll after it went well.
    if (retry)
        client.pause (retryDelay);
}

void SignallingLoop::sendSignals()
{
    const auto deadline = SteadyClock::now() + maxSignalTimePerRound;

    // The time limit stops new posts, not one under way: a post begun at 499 ms may still take 4
    // s, so signals can delay the poll by about 4.5 s.
    for (int sent = 0; sent < maxSignalsPerRound && SteadyClock::now() < deadline && ! retry && goesOn(); ++sent)
    {
        const auto entry = client.outbox.nextToPost();

        if (! entry)
            return;

        const auto status =
            client
                .post ("/api/signal", credentials.with ({ { "to", juce::String (entry->to) },
                                                          { "data", entry->data },
                                                          { "messageId", juce::int64 (entry->messageId) } }))
                .status;

        if (status == HttpStatus::ok)
        {
            // After a transient status this is skipped, and the entry goes out again next round
            // under the same messageId.
            client.outbox.acknowledge (entry->messageId);
        }
        else if (status == HttpStatus::badRequest)
        {
            listener.signalRefused (entry->to);
            // Comes after the listener's call, so that anything queued for this participant during
            // the call goes too.
            client.outbox.eraseQueuedSignals (entry->to);
        }
        else if (status == HttpStatus::notFound)
            end = { utf8 ("Встреча недоступна"), false };
        else if (isTransient (status) || status == HttpStatus::tooManyRequests)
            retry = true;
        else
            end = { meetingStatusMessage (status), true };
    }
}

SignallingClient::Response SignallingLoop::poll()
{
    lease.pollStarted();
    auto reply =
        client.post ("/api/poll", credentials.with ({ { "after", juce::int64 (lastSequence) } }), interruptible);

    // A meeting that has ended or is being left gets no further time for its audio, even though
    // the reply is a 200.
    if (reply.status == HttpStatus::ok && ! readFlag (reply.json["ended"]) && ! client.isStopping())
        lease.renew (reply.json["leaseMs"]);

    lease.pollEnded();
    return reply;
}

void SignallingLoop::handlePollReply (const SignallingClient::Response& reply)
{
    if (reply.status == HttpStatus::notFound || readFlag (reply.json["ended"]))
        end = { utf8 ("Встреча завершена"), false };
    else if (isTransient (reply.status))
        retry = true;
    else if (reply.status != HttpStatus::ok)
        end = { meetingStatusMessage (reply.status), true };
    else if (const auto* events = reply.json["events"].getArray())
        handleEvents (*events);
}

void SignallingLoop::handleEvents (const juce::Array<juce::var>& events)
{
    for (const auto& event : events)
    {
        std::int64_t sequence = 0;

        // With lastSequence at 7, event 7 is a repeat and is skipped, 8 is handled, and 9 shows
        // that 8 was lost, which ends the meeting.
        if (! readCount (event["sequence"], sequence) || sequence <= lastSequence)
            continue;

        if (sequence != lastSequence + 1)
        {
            snapshots.recordFailure ("/api/poll",
                                     utf8 ("Потеряна последовательность сигналинга. Войдите во встречу снова."));
            end = MeetingEnd::broken();
            return;
        }

        listener.handleEvent (event);
        // The next poll sends this number as "after".
        lastSequence = sequence;
    }
}

void SignallingLoop::runPeriodicWork()
{
    if (SteadyClock::now() - lastStats > statsInterval)
    {
        listener.collectStats();
        lastStats = SteadyClock::now();
    }

    if (SteadyClock::now() >= nextIce)
    {
        const auto reply = client.post ("/api/ice", credentials.with ({}));
        const auto refreshed = reply.status == HttpStatus::ok;

        if (refreshed)
            listener.updateIceServers (reply.json["iceServers"]);

        // Counted from the end of the request. A failure neither ends the meeting nor sets retry;
        // it only brings the next attempt after 60 s.
        nextIce = SteadyClock::now() + (refreshed ? iceRefreshInterval : iceRetryInterval);
    }
}
} // namespace corvane
