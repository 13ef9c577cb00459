/*
 * Runs the metronome that the meeting shares, with the host as the one who decides. On a tick
 * followClock brings the schedule up to the meeting time, and finishTick settles the rhythm role,
 * broadcasts if due and hands the result to the audio thread. Requests from guests travel to the
 * host, which applies them and answers with "metro-state"; a guest changes its schedule only when
 * that arrives. The schedule, the rhythm performer and the roster are the state that these steps
 * share.
 */
#include "meeting/messages/SharedMetronome.h"

#include "core/Json.h"
#include "core/Text.h"
#include "meeting/messages/MessageValues.h"
#include "meeting/messages/MetronomeMessages.h"

#include <cmath>

namespace corvane
{
namespace
{
// Long enough to bridge a few late ticks, short enough for the audio thread to notice a meeting that hangs.
constexpr std::int64_t clockValidForUs = 250'000;

constexpr std::int64_t minRequestIntervalUs = 250'000, broadcastIntervalUs = 500'000;
} // namespace

SharedMetronome::SharedMetronome (const Roster& members, MeetingAudioBridge& bridgeToUse)
    : roster (members), bridge (bridgeToUse)
{
}

SharedMetronome::~SharedMetronome()
{
    // An empty schedule replaces the last one, so that the bridge does not go on with a run whose
    // session has ended.
    publishMetronome (bridge, {});
}

void SharedMetronome::followClock (std::int64_t nowUs)
{
    lastTickUs = nowUs;
    schedule.meetingMetronome = bridge.isLive() && roster.isHostKnown();
    // Renewed on each tick: one at 1000000 is good until 1250000, and if no further tick comes the
    // schedule runs out by itself.
    schedule.clockValidUntilUs = nowUs + clockValidForUs;
    // The host's own clock is the meeting clock, hence ready at once and with offset and error
    // zero. A guest stays unready until the host is found in the roster and the estimate towards
    // it is stable.
    schedule.clockReady = roster.hosting;
    schedule.clockOffsetUs = clockErrorUs = 0.0;

    if (auto* host = roster.find (roster.hostParticipantId); host != nullptr && ! roster.hosting)
    {
        auto& estimator = host->clock.estimator;
        schedule.clockOffsetUs = estimator.advance (nowUs);
        schedule.clockReady = estimator.stableAt (nowUs);
        clockErrorUs = estimator.errorBoundUs();
    }

    // Without a ready clock the meeting time is unknown, so a pending state must wait. floor
    // rounds down for negative offsets too: -0.5 becomes -1, where a plain cast would give 0 and
    // could promote a microsecond early.
    if (schedule.clockReady)
        schedule.promote (nowUs + (std::int64_t) std::floor (schedule.clockOffsetUs));

    if (! schedule.isPlayingOrAboutTo())
        schedule.starterId.clear();
}

void SharedMetronome::finishTick (std::int64_t nowUs)
{
    // Must come before the broadcast, which carries the performer that this may clear, and before
    // publishing, which hands on the role.
    updateRhythmRole();

    // This repeats little, as broadcastMetronome skips partners who already have the present
    // state. It serves those who joined since or whose channel refused the last attempt.
    if (roster.hosting && nowUs - lastMetronomeBroadcastUs >= broadcastIntervalUs)
    {
        broadcastMetronome();
        lastMetronomeBroadcastUs = nowUs;
    }

    publishMetronome (bridge, schedule);
}

void SharedMetronome::requestMetronome (MetronomeState command, std::int64_t expectedRevision,
                                        const juce::String& requesterId, std::int64_t nowUs)
{
    if (! isValidMetronomeState (command) || ! roster.isHostKnown())
        return;

    // A guest applies nothing here; its schedule follows when the host's answer comes.
    if (! roster.hosting)
        return sendToHost (makeJsonObject ({ { "type", "metro-request" },
                                             { "command", metronomeToVar (command) },
                                             { "expectedRevision", juce::int64 { expectedRevision } } }));

    // The result is not needed. A refusal leaves the schedule as it was, so the broadcast then
    // reaches only partners who still lack it. The command is our own copy, because an accepted
    // one gets its revision, run and start written into it.
    applyMetronomeCommand (schedule, command, expectedRevision, requesterId, nowUs, leadUs());
    broadcastMetronome();
}

void SharedMetronome::selectRhythmPerformer (const juce::String& performerId)
{
    if (! rhythmAvailable() || ! schedule.isPlayingOrAboutTo())
        return;

    if (! roster.hosting)
        return sendToHost (makeJsonObject ({ { "type", "rhythm-request" }, { "rhythmPerformer", performerId } }));

    const auto* partner = roster.find (performerId);

    // An empty id means that nobody leads. Otherwise the performer must be the host itself or a
    // partner who is connected now; other ids leave the present choice alone.
    if (performerId.isEmpty() || performerId == roster.participantId
        || (partner != nullptr && partner->link.state().connected))
    {
        rhythmPerformer = performerId;
        broadcastMetronome();
    }
}

void SharedMetronome::receiveMetroRequest (Partner& from, const juce::var& message, std::int64_t arrivalUs,
                                           std::int64_t nowUs)
{
    MetronomeState command;
    std::int64_t expectedRevision = 0;

    if (roster.hosting && arrivalUs - from.lastMetroRequestUs >= minRequestIntervalUs
        && metronomeFromVar (message["command"], command) && readCount (message["expectedRevision"], expectedRevision))
    {
        // Noted only once the request has been read, so a malformed one does not hold up the next.
        // After a request at 1000000, one at 1200000 is dropped and one at 1250000 is taken. The
        // requester is from.id, which the roster supplies, and not a name out of the message.
        from.lastMetroRequestUs = arrivalUs;
        requestMetronome (command, expectedRevision, from.id, nowUs);
    }
}

void SharedMetronome::receiveRhythmRequest (Partner& from, const juce::var& message, std::int64_t arrivalUs)
{
    juce::String performerId;

    if (roster.hosting && from.profile.rhythmReference && arrivalUs - from.lastRhythmRequestUs >= minRequestIntervalUs
        && readOptionalParticipantId (message["rhythmPerformer"], performerId))
    {
        from.lastRhythmRequestUs = arrivalUs;
        selectRhythmPerformer (performerId);
    }
}

void SharedMetronome::receiveMetroState (const Partner& from, const juce::var& message)
{
    MetronomeSchedule told;
    bool tracked = false;

    // An equal revision is let through, because the starter, the rhythm performer and its
    // availability can change without a new one.
    if (! roster.isOurHost (from) || ! parseMetroState (message, told.current, told.pending, told.starterId, tracked)
        || told.latestRevision() < schedule.latestRevision())
        return;

    // Our clock may have reached the pending state before the host's did; that step is not taken back.
    if (told.current.revision >= schedule.current.revision)
        schedule.current = told.current;

    // Say we have promoted revision 5 while the host still tells current 4 and pending 5. Our
    // current 5 stays, and the told pending 5 is not newer than it, so pending is emptied instead
    // of being played a second time.
    schedule.pending = told.pending.revision > schedule.current.revision ? told.pending : MetronomeState {};
    schedule.starterId = schedule.isPlayingOrAboutTo() ? told.starterId : juce::String();
    starterTracked = tracked;
    hostRhythmAvailable = readFlag (message["rhythmAvailable"]);

    // An unreadable performer is treated like none, so that no earlier choice lingers.
    if (! hostRhythmAvailable || ! readOptionalParticipantId (message["rhythmPerformer"], rhythmPerformer))
        rhythmPerformer.clear();
}

void SharedMetronome::participantGone (const juce::String& id, std::int64_t nowUs)
{
    if (roster.hosting && stopForDepartedStarter (schedule, id, nowUs, leadUs()))
    {
        broadcastMetronome();
        // Published at once, so that the audio thread learns of the stop without waiting for the
        // next tick.
        publishMetronome (bridge, schedule);
    }
}

void SharedMetronome::describe (MeetingSession::Snapshot& snapshot) const
{
    snapshot.current = schedule.current;
    snapshot.pending = schedule.pending;
    snapshot.metronomeReady = roster.isHostKnown() && canReachEveryone();
    snapshot.clockReady = schedule.clockReady;
    snapshot.clockErrorMs = clockErrorUs / 1000.0;
    snapshot.lastTickUs = lastTickUs;
    // A guest knows the starter only if the host's message tracked it; otherwise the snapshot
    // carries an empty id.
    snapshot.starterKnown = roster.hosting || starterTracked;
    snapshot.starterId = snapshot.starterKnown ? schedule.starterId : juce::String();
    snapshot.rhythmAvailable = rhythmAvailable();
    snapshot.rhythmPerformer = rhythmPerformer;
    snapshot.metronomeStatus = statusText();
}

bool SharedMetronome::rhythmAvailable() const
{
    // Needed because all_of is true for an empty roster, which would offer a rhythm performer to a
    // host who is alone.
    if (! roster.isHostKnown() || roster.byId.empty())
        return false;

    if (roster.hosting)
        return std::ranges::all_of (roster.partners(), [] (const Partner& p) { return p.profile.rhythmReference; });

    return hostRhythmAvailable && roster.find (roster.hostParticipantId) != nullptr;
}

// True when there are no partners, so a host alone in the meeting can use the metronome.
bool SharedMetronome::canReachEveryone() const
{
    return std::ranges::all_of (roster.partners(), [] (const Partner& p)
                                { return p.profileReceived && p.link.isOpen (Channel::control); });
}

// The conditions go from the most basic to the last, and the first one unmet is shown. Once none
// is left, an error of 2500 us appears as 2.5 ms.
juce::String SharedMetronome::statusText() const
{
    if (! roster.isHostKnown())
        return utf8 ("Общий метроном: требуется обновление Linux-сервера");

    if (! canReachEveryone())
        return utf8 ("Ожидание совместимых музыкальных каналов; старым клиентам нужно обновление");

    if (! schedule.clockReady)
        return utf8 ("Синхронизация часов… щелчок ожидает готовности");

    return utf8 ("Часы: сетевая оценка ±") + formatFixed (clockErrorUs / 1000.0, 1) + " ms";
}

std::int64_t SharedMetronome::leadUs() const
{
    double largestRttMs = 0.0;

    // A round trip not yet measured is 0 and so does not raise the maximum; with no measurement at
    // all leadTimeUs gets 0.
    for (const auto& partner : roster.partners())
        largestRttMs = std::fmax (largestRttMs, partner.link.state().rttMs);

    return leadTimeUs (largestRttMs);
}

void SharedMetronome::updateRhythmRole()
{
    const bool active = schedule.isPlayingOrAboutTo() && rhythmAvailable();
    const bool weArePerformer = rhythmPerformer == roster.participantId;
    const auto* performer = roster.find (rhythmPerformer);

    // The host alone drops a performer who has left or whose run has ended. A guest keeps the
    // name, since the next "metro-state" settles it, and merely takes no role meanwhile.
    if (roster.hosting && ! (active && (weArePerformer || performer != nullptr)))
        rhythmPerformer.clear();

    // A listener hears the performer's click in place of its own, so one who muted the performer keeps its own.
    if (active && weArePerformer)
        schedule.rhythmRole = RhythmRole::performer;
    else if (active && performer != nullptr && ! performer->link.state().muted)
        schedule.rhythmRole = RhythmRole::listener;
    else
        schedule.rhythmRole = RhythmRole::none;
}

void SharedMetronome::broadcastMetronome()
{
    const bool available = rhythmAvailable();
    // Holds what can differ between two broadcasts. The revision stands for both states, and the
    // performer is blanked while unavailable, so that a leftover name causes no resend.
    const Partner::MetronomeDigest digest { schedule.latestRevision(), schedule.starterId, available,
                                            available ? rhythmPerformer : juce::String() };

    const auto envelope = Envelope::ofText (makeJsonObject ({ { "type", "metro-state" },
                                                              { "current", metronomeToVar (schedule.current) },
                                                              { "pending", metronomeToVar (schedule.pending) },
                                                              { "starterId", digest.starterId },
                                                              { "rhythmAvailable", digest.rhythmAvailable },
                                                              { "rhythmPerformer", digest.rhythmPerformer } }));

    // The digest is stored only after the channel has taken the message, so a partner who missed
    // it still differs next time. Those without a profile are passed over until it arrives.
    for (auto& partner : roster.partners())
        if (partner.profileReceived && partner.sentMetronome != digest && partner.send (envelope, Channel::control))
            partner.sentMetronome = digest;
}

// A request is given up if the host is not in the roster or its channel refuses; nothing here
// repeats it.
void SharedMetronome::sendToHost (const juce::var& message)
{
    if (auto* host = roster.find (roster.hostParticipantId))
        host->send (message, Channel::control);
}
} // namespace corvane
