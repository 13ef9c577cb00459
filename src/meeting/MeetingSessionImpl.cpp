/*
 * Carries each meeting from request to farewell on one reusable thread. begin() fills the
 * settings, empties the command queue and resets the snapshot while no thread runs, then starts
 * run(), which asks for admission, keeps a lease and a Runtime alive around the signalling loop,
 * and records the end. stop() only raises flags, and the thread winds down by itself. The
 * snapshot's `active` flag joins the two sides: begin() sets it before the start, the last step of
 * run() clears it, and isIdle() checks it before the settings or the sink are replaced.
 */
#include "meeting/MeetingSessionImpl.h"

#include "core/Json.h"
#include "core/Text.h"
#include "meeting/GeneratedName.h"
#include "meeting/peers/Runtime.h"
#include "platform/Threads.h"

namespace corvane
{
namespace
{
constexpr auto meetingThreadName = "Corvane meetings";
constexpr std::size_t maxQueuedCommands = 32;
} // namespace

MeetingSession::Impl::Impl (MeetingAudioBridge& audioBridge) : Thread (meetingThreadName), bridge (audioBridge) {}

// The wait has no limit, because run() uses members of this object until its last line.
MeetingSession::Impl::~Impl()
{
    stop (false);
    waitForThreadToExit (-1);
}

// Returns false at once while `active` is set, so the unlimited wait covers just the rest of run()
// after recordEnd().
bool MeetingSession::Impl::isIdle()
{
    // The thread outlives its last snapshot by an instant, and whoever saw that snapshot may go on at once.
    return ! snapshots.copy().active && waitForThreadToExit (-1);
}

void MeetingSession::Impl::setDiagnosticSink (DiagnosticSink sink)
{
    if (isIdle())
        diagnostics.sink = std::move (sink);
}

bool MeetingSession::Impl::begin (Settings newSettings, std::uint64_t diagnosticSession)
{
    if (! isValidRole (newSettings.role) || ! isIdle())
        return false;

    settings = std::move (newSettings);
    settings.name = normaliseDisplayName (settings.name);

    // Checked after normalising, which may itself leave nothing of the name.
    if (settings.name.isEmpty())
        settings.name = generateDisplayName();

    diagnostics.session = diagnosticSession;
    // Without this reset, an earlier stop (true) would make a guest end the next meeting for
    // everyone.
    endForAll = false;
    signalling.open (settings.invite.server);
    // The result is dropped on purpose: a command left from before must not act on this meeting.
    takeCommands();

    snapshots.update (
        [&] (Snapshot& snapshot)
        {
            // Clearing and setting `active` share one update, so no reader sees the old meeting's
            // error beside the new state.
            snapshot = {};
            snapshot.active = true;
            snapshot.diagnosticSession = diagnosticSession;
            snapshot.status = utf8 ("Подключение к серверу…");
            snapshot.stage = settings.isHost ? utf8 ("Создание встречи") : utf8 ("Вход во встречу");
        });

    if (startThread())
        return true;

    // No run() will follow to call recordEnd(), so `active` has to be cleared here; otherwise
    // isIdle() would stay false and refuse every later begin().
    snapshots.update (
        [] (Snapshot& snapshot)
        {
            snapshot.active = false;
            snapshot.status = snapshot.lastError = utf8 ("Не удалось запустить сетевой поток");
            snapshot.stage = utf8 ("Ошибка запуска");
        });

    return false;
}

bool MeetingSession::Impl::stop (bool forAll)
{
    // Raised here but not lowered, so a later stop (false), such as the lease's callback, cannot
    // withdraw the user's wish to end the meeting for all.
    if (forAll)
        endForAll = true;

    // The request comes first: whoever finds the bridge no longer live must be able to tell this from a lost lease.
    signalling.stop();
    return bridge.live.exchange (false);
}

bool MeetingSession::Impl::queueCommand (const juce::var& command)
{
    const std::scoped_lock lock (commandLock);

    // With 32 commands waiting the next one is refused, not swapped for an older one.
    if (commands.size() >= maxQueuedCommands || signalling.isStopping())
        return false;

    commands.push_back (command);
    return true;
}

std::vector<juce::var> MeetingSession::Impl::takeCommands()
{
    const std::scoped_lock lock (commandLock);
    // Takes the whole list in queued order and leaves an empty one, so the caller can work through
    // it without holding the lock.
    return std::exchange (commands, {});
}

void MeetingSession::Impl::run()
{
    platform::setCurrentThreadName (meetingThreadName);

    // Read before the request goes out, so that the lease also learns of the time the answer took.
    const auto requestedAtNs = steadyNowNs();
    const auto& invite = settings.invite;
    const auto admission =
        settings.isHost
            ? signalling.post ("/api/create", makeJsonObject ({}))
            : signalling.post ("/api/join", makeJsonObject ({ { "room", invite.room }, { "key", invite.key } }));

    // Stands when admission fails. A stop() during the request makes this an ordinary departure,
    // not a failure.
    MeetingEnd end { meetingStatusMessage (admission.status), ! signalling.isStopping() };

    if (admission.status == HttpStatus::ok)
    {
        // The farewell follows even when holdMeeting() gave up early, since the server has already
        // admitted this client.
        end = holdMeeting (admission.json, requestedAtNs);
        sayFarewell (admission.json);
    }

    signalling.close();
    takeCommands();
    settings.invite = {};
    // Has to stay last: it clears `active`, which tells the message thread that the meeting is
    // over.
    snapshots.recordEnd (end.status, end.failed);
}

MeetingEnd MeetingSession::Impl::holdMeeting (const juce::var& admission, std::int64_t requestedAtNs)
{
    if (! Credentials (admission).areWellFormed())
    {
        snapshots.recordFailure ("Admission", utf8 ("Ответ сервера содержит некорректные параметры входа. "
                                                    "Проверьте адрес сервера и обновите Corvane."));
        return MeetingEnd::broken();
    }

    // Catches a stop() that came during the admission request, before the lease exists and the
    // snapshot goes live.
    if (signalling.isStopping())
        return MeetingEnd::left();

    try
    {
        MeetingLease lease (bridge, requestedAtNs, admission["leaseMs"], [this] { stop (false); });

        snapshots.update (
            [&] (Snapshot& snapshot)
            {
                snapshot.live = true;
                snapshot.host = settings.isHost;
                snapshot.inviteUrl = admission["inviteUrl"].toString();
                snapshot.status = utf8 ("Встреча открыта");
                snapshot.stage = utf8 ("Подготовка WebRTC");
            });

        return runRuntime (admission, lease);
    }
    catch (const std::exception&)
    {
        // An error recorded closer to its cause is kept; this general text fills in only when
        // there is none.
        if (snapshots.copy().lastError.isEmpty())
            snapshots.recordFailure ("WebRTC", utf8 ("Не удалось подготовить музыкальную связь WebRTC. "
                                                     "Перезапустите Corvane и повторите вход."));

        return MeetingEnd::broken();
    }
}

MeetingEnd MeetingSession::Impl::runRuntime (const juce::var& admission, MeetingLease& lease)
{
    // Declared before the listener and the loop, whose callbacks refer to it, so it outlives both.
    Runtime runtime (*this, admission);

    if (const auto* present = admission["peers"].getArray())
        for (const auto& id : *present)
            runtime.call ([&] { runtime.addPeer (id.toString().toStdString()); });

    const SignallingLoop::Listener listener {
        .handleEvent = [&] (const juce::var& event) { runtime.call ([&] { runtime.handleEvent (event); }); },
        .signalRefused = [&] (const std::string& to) { runtime.call ([&] { runtime.handleRefusedSignal (to); }); },
        .updateIceServers = [&] (const juce::var& list) { runtime.call ([&] { runtime.updateIceServers (list); }); },
        .collectStats = [&] { runtime.call ([&] { runtime.collectStats(); }); }
    };

    const auto end = SignallingLoop (signalling, lease, snapshots, Credentials (admission), listener).run();

    // Silence now, not when the last connection has been closed.
    bridge.live = false;
    return end;
}

// A host posts /api/end even after stop (false); a guest does so only after stop (true) and
// otherwise just leaves.
void MeetingSession::Impl::sayFarewell (const juce::var& admission)
{
    if (settings.isHost || endForAll)
        signalling.postFarewell ("/api/end",
                                 makeJsonObject ({ { "room", admission["room"] }, { "host", admission["host"] } }));
    else
        signalling.postFarewell ("/api/leave", Credentials (admission).with ({}));
}
} // namespace corvane
