/*
 * Posts JSON to the meeting server, judges what comes back and records it. A request passes
 * through exchange(), where judge() turns the transport's outcome into a response and a text for
 * the user. Two stop sources can end a post(): one that lasts for the whole meeting, and one of
 * its own that an arriving description may trigger. That trigger is tested both when a signal is
 * queued and when a request is registered, so neither order of the two events misses it.
 */
#include "meeting/signalling/SignallingClient.h"

#include "core/Json.h"
#include "core/Text.h"

#include <condition_variable>

namespace corvane
{
namespace
{
using namespace std::chrono_literals;
using Outcome = platform::HttpResponse::Outcome;

constexpr std::size_t maxReplyBytes = 524'288;
constexpr int maxReplyDepth = 16;
constexpr int maxDecimalPlaces = 15;

// An interrupted poll renews nothing, so there must be time left for a slow signal and then a slow poll.
constexpr std::int64_t minLeaseToInterruptNs = std::chrono::nanoseconds (9s).count();

struct Verdict
{
    SignallingClient::Response response;
    juce::String problem; ///< for the user; empty on success
};

Verdict judgeWholeReply (const platform::HttpResponse& reply)
{
    juce::var json;
    const auto isObject = parseJsonBytes (reply.body, json, maxReplyDepth);

    // The status is judged before the body, so a 404 with an HTML page is still reported as a 404.
    if (reply.status != HttpStatus::ok)
        return { { reply.status, json }, meetingStatusMessage (reply.status) };

    if (isObject)
        return { { reply.status, json }, {} };

    // The response keeps status none, so the signalling loop retries as it would after a lost
    // connection.
    return {
        {}, utf8 ("Ответ сервера не соответствует протоколу Corvane. Проверьте адрес сервера и обновите приложение.")
    };
}

Verdict judge (const platform::HttpResponse& reply)
{
    switch (reply.outcome)
    {
        case Outcome::completed: return judgeWholeReply (reply);
        case Outcome::cancelled: return { { HttpStatus::none, {}, true }, {} };
        case Outcome::connectFailed: return { {}, meetingStatusMessage (HttpStatus::none) };
        case Outcome::timedOut:
            return { {},
                     utf8 ("Превышено общее время ожидания ответа сервера (4 с). Проверьте интернет и повторите "
                           "подключение.") };
        case Outcome::tooLarge:
            // The loop does not retry a 400: on a poll it ends the meeting, and on a signal it
            // drops what is queued for that participant.
            return { { HttpStatus::badRequest, {} },
                     utf8 ("Ответ сервера слишком большой. Обновите Corvane и повторите подключение.") };
        case Outcome::readFailed:
        case Outcome::refusedBySink: break;
    }

    return { {}, utf8 ("Чтение ответа сервера прервано. Проверьте интернет и повторите подключение.") };
}
} // namespace

// Two statuses are kept because they can differ: a 200 whose body is no object has receivedStatus
// 200 and response.status 0.
struct SignallingClient::Exchange : Verdict
{
    int receivedStatus = HttpStatus::none; ///< what the server said, whatever became of its reply
    double elapsedMs = 0.0;
};

SignallingClient::SignallingClient (const MeetingAudioBridge& audioBridge, SnapshotStore& store,
                                    const DiagnosticReporter& reporter)
    : bridge (audioBridge), snapshots (store), diagnostics (reporter)
{
}

void SignallingClient::open (const juce::String& serverUrl)
{
    server = serverUrl;
    // A stop source cannot be rearmed once a stop was requested, so every meeting needs a new one.
    stopping = {};
}

void SignallingClient::close()
{
    http.reset();
    outbox.reset();
}

// A cancelled request comes back with status none. Its cancelled flag is set unless stop() has
// been called by then, so the caller can tell a poll that gave way from a meeting that is closing.
SignallingClient::Response SignallingClient::post (const juce::String& path, const juce::var& body, bool interruptible)
{
    snapshots.update ([&] (SnapshotStore::Snapshot& snapshot) { snapshot.action = "POST " + path; });

    std::stop_source request;
    // Passes stop() on to this request. If stop() came earlier, the callback runs within this
    // constructor and the request starts out cancelled.
    const std::stop_callback cancelOnStop (stopping.get_token(), [&] { request.request_stop(); });

    if (interruptible)
        setInterruptible (request);

    const auto result = exchange (path, body, request.get_token());
    // Forgets the finished request. A source without a stop state ignores request_stop(), so a
    // description queued from here on cancels nothing.
    setInterruptible (std::stop_source (std::nostopstate));

    // What we cancelled ourselves says nothing about the server.
    if (result.response.cancelled)
        return { HttpStatus::none, {}, ! isStopping() };

    logResult (path, result);
    showResult (path, result);
    return result.response;
}

void SignallingClient::postFarewell (const juce::String& path, const juce::var& body)
{
    // An empty token can never be cancelled, so no stop request cuts this one short.
    logResult (path, exchange (path, body, {}));
}

SignallingClient::Exchange SignallingClient::exchange (const juce::String& path, const juce::var& body,
                                                       const std::stop_token& cancellation)
{
    platform::HttpRequest request;
    request.url = (server + path).toStdString();
    request.headers = { "Content-Type: application/json" };
    request.postBody = toJson (body, maxDecimalPlaces).toStdString();
    request.connectTimeout = request.timeout = requestTimeLimit;
    request.maxBodyBytes = maxReplyBytes;

    // Made on first use and kept for later requests until close() drops it.
    if (! http)
        http.emplace();

    const auto start = SteadyClock::now();
    const auto reply = http->perform (request, cancellation);
    const std::chrono::duration<double, std::milli> elapsed = SteadyClock::now() - start;

    return { judge (reply), reply.status, elapsed.count() };
}

void SignallingClient::logResult (const juce::String& path, const Exchange& result) const
{
    // Logs "/api/poll" as "poll", with the judged status and not the received one.
    diagnostics.report (DiagnosticLog::Event::http,
                        makeJsonObject ({ { "action", path.fromLastOccurrenceOf ("/", false, false) },
                                          { "httpStatus", result.response.status },
                                          { "httpElapsedMs", result.elapsedMs } }));
}

void SignallingClient::showResult (const juce::String& path, const Exchange& result)
{
    // A room that is gone by the next poll or signal is one of the ways in which a meeting ends well.
    const auto meetingIsOver =
        result.response.status == HttpStatus::notFound && (path == "/api/poll" || path == "/api/signal");
    // A request that fails after stop() still counts as a request below, but not as a failure.
    const auto failed = result.problem.isNotEmpty() && ! meetingIsOver && ! isStopping();

    snapshots.update (
        [&] (SnapshotStore::Snapshot& snapshot)
        {
            snapshot.httpStatus = result.receivedStatus;
            snapshot.requestMs = result.elapsedMs;
            snapshot.requestEndUs = steadyNowUs();
            ++snapshot.httpRequests;

            if (! failed)
                return;

            ++snapshot.httpFailures;
            snapshot.lastError = "POST " + path;

            // A 503 on a poll reads "POST /api/poll", then the HTTP part with 503, then the
            // message. Without a received status the middle part is left out.
            if (result.receivedStatus != HttpStatus::none)
                snapshot.lastError << utf8 (" · HTTP ") << result.receivedStatus;

            snapshot.lastError << ": " << result.problem;
        });
}

bool SignallingClient::queueSignal (const std::string& participantId, const juce::var& payload)
{
    if (! outbox.enqueueSignalMessage (participantId, payload))
        return false;

    // Must follow the enqueueing, as the test looks for the description in the outbox.
    interruptForDescription();
    return true;
}

void SignallingClient::setInterruptible (std::stop_source request)
{
    {
        const std::scoped_lock lock (interruptLock);
        interruptibleRequest = std::move (request);
    }

    // A description queued before this request was registered found nothing to stop, so the test
    // is repeated now.
    interruptForDescription();
}

void SignallingClient::interruptForDescription()
{
    // Two requests at the 4 s limit take 8 s, so a lease with more than 9 s left outlasts the
    // signal and the poll after it.
    if (! bridge.isLive (steadyNowNs() + minLeaseToInterruptNs) || ! outbox.holdsDescription())
        return;

    // holdsDescription() has released the outbox's lock by now, so the two locks are never held
    // together.
    const std::scoped_lock lock (interruptLock);
    interruptibleRequest.request_stop();
}

void SignallingClient::stop()
{
    stopping.request_stop();
}

void SignallingClient::pause (std::chrono::milliseconds duration) const
{
    // The wait needs a lock although there is nothing to guard. Its predicate stays false, so only
    // the time or stop() ends it.
    std::mutex unshared;
    std::unique_lock lock (unshared);
    std::condition_variable_any().wait_for (lock, stopping.get_token(), duration, [] { return false; });
}
} // namespace corvane
