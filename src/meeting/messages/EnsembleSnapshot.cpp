/*
 * Turns the ensemble's live state into the snapshot that describes the meeting at one moment. The
 * local participant goes in first, followed by the roster's partners, then the clock figures of
 * one reference partner, and last the metronome. Nothing in the ensemble is changed, and the ages
 * and time limits of one call are worked out from the same nowUs, so they agree with each other.
 */
#include "core/AvatarTable.h"
#include "core/Text.h"
#include "meeting/messages/Ensemble.h"

namespace corvane
{
namespace
{
constexpr float audibleLevel = 0.006f;
constexpr std::int64_t soundingForUs = 300'000, maxPictureAgeUs = 2'000'000;

// A time later than now gives 0 rather than a negative age.
std::int64_t ageUs (std::int64_t thenUs, std::int64_t nowUs)
{
    return std::max<std::int64_t> (0, nowUs - thenUs);
}

// A loud level counts only while it is recent: measured 299 ms ago it still sounds, at 300 ms it
// does not. Without the time test, a partner that fell silent by losing its connection would seem
// to play on.
bool isSounding (float level, std::int64_t measuredUs, std::int64_t nowUs)
{
    return level > audibleLevel && nowUs - measuredUs < soundingForUs;
}

void describeNotes (const RemoteNotes& notes, MeetingSession::Participant& entry, std::int64_t nowUs)
{
    entry.clockReady = notes.remoteClockReady;
    entry.heldNotes = notes.held (nowUs);
    entry.displayNotes = notes.displayed (nowUs);
    entry.notesSequence = notes.lastNotesSequence;
    // An arrival time of 0 means that no notes have come yet. Its age is given as 0, since
    // counting from 0 would show the whole clock reading as an age.
    entry.notesAgeUs = notes.lastNotesArrivalUs != 0 ? ageUs (notes.lastNotesArrivalUs, nowUs) : 0;
    entry.notesStale = notes.isExpired (nowUs);
    entry.midiAccepted = notes.notesAccepted;
    entry.midiRejectedAge = notes.notesRejectedLate;
    entry.midiRejectedInvalid = notes.notesInvalid;
    entry.midiRejectedSequence = notes.notesStale;
}

MeetingSession::Participant describePartner (const Partner& partner, const Roster& roster, std::int64_t nowUs)
{
    const auto link = partner.link.state();
    const auto& profile = partner.profile;

    MeetingSession::Participant entry;
    entry.id = partner.id;
    // Until the profile arrives, the first four characters of the id tell unnamed partners apart.
    entry.name = partner.profileReceived ? profile.displayName : utf8 ("Участник ") + partner.id.substring (0, 4);
    entry.role = profile.role;
    entry.avatar = profile.avatar;
    entry.host = partner.id == roster.hostParticipantId;
    entry.connected = link.connected;
    entry.muted = link.muted;
    entry.rttMs = link.rttMs;
    entry.videoCapable = profile.videoCapable;
    entry.cameraOn = link.cameraOn;
    // An open channel is not enough: sendNotesIfDue also holds notes back until the partner's
    // profile has come.
    entry.liveReady = partner.profileReceived && partner.link.isOpen (Channel::live);
    entry.liveBufferedBytes = partner.link.bufferedBytes (Channel::live).value_or (0);
    // Either source is enough, so a partner whose sound does not get through still shows as
    // sounding by the level in its notes, and the other way round.
    entry.sounding = isSounding (link.audioLevel, link.lastAudioUs, nowUs)
                     || isSounding (partner.notes.remoteLevel, partner.notes.lastNotesArrivalUs, nowUs);

    // A picture older than two seconds is left out, while cameraOn above stays set. The camera can
    // thus be shown as on with no picture.
    if (link.cameraOn && link.picture != nullptr && nowUs - link.picture->timeUs <= maxPictureAgeUs)
        entry.picture = link.picture;

    describeNotes (partner.notes, entry, nowUs);
    return entry;
}

void describeClock (const ClockProbes& probes, MeetingSession::Snapshot& snapshot, std::int64_t nowUs)
{
    const auto& estimator = probes.estimator;

    snapshot.clockTargetOffsetUs = estimator.estimateUs;
    snapshot.clockAppliedOffsetUs = estimator.appliedUs;
    snapshot.clockMeasurementAgeUs = ageUs (estimator.bestSampleUs, nowUs);
    snapshot.clockSampleAgeUs = ageUs (estimator.lastSampleUs, nowUs);
    snapshot.clockSamples = estimator.stableCount;
    snapshot.clockAccepted = estimator.accepted;
    snapshot.clockInvalid = estimator.invalid;
    snapshot.clockSlowRejected = estimator.tooSlow;
    snapshot.clockGapResets = estimator.gapResets;
    snapshot.clockJumps = estimator.jumps;
    snapshot.clockLastRttUs = estimator.lastRttUs;
    snapshot.clockFresh = estimator.stableAt (nowUs);

    // The probe fields repeat the same figures under second names; keep each pair equal when
    // changing one.
    snapshot.pendingPings = probes.outstandingPings.size();
    snapshot.probePendingPings = (std::int32_t) probes.outstandingPings.size();
    snapshot.droppedPings = snapshot.probeDroppedPings = probes.droppedPings;
    snapshot.unmatchedPongs = snapshot.probeUnmatchedPongs = probes.unmatchedPongs;
    snapshot.unmatchedPongAgeUs = snapshot.probeUnmatchedAgeUs = probes.unmatchedPongAgeUs;
    snapshot.pingsSent = probes.pingsSent;
    snapshot.pingFailures = probes.pingFailures;
    snapshot.pongsReceived = probes.pongsReceived;
    snapshot.pongFailures = probes.pongFailures;
}

/** Whose clock the figures are about: a guest's host, or a host's only guest. */
const Partner* referencePartner (const Roster& roster)
{
    // A host with no guest or several has no single clock to report. It looks up its own id
    // instead, and describe() handles a null result.
    return roster.hosting && roster.byId.size() == 1 ? roster.byId.begin()->second
                                                     : roster.find (roster.hostParticipantId);
}
} // namespace

void Ensemble::describe (MeetingSession::Snapshot& snapshot, const Appearance& appearance, std::int64_t nowUs) const
{
    snapshot.participants = { describeSelf (appearance) };

    for (const auto& partner : roster.partners())
        snapshot.participants.push_back (describePartner (partner, roster, nowUs));

    if (const auto* reference = referencePartner (roster))
    {
        snapshot.clockPeerId = reference->id;
        describeClock (reference->clock, snapshot, nowUs);
    }
    else
    {
        snapshot.clockPeerId.clear();
        // Empty probes overwrite every clock figure, so none stays behind from a partner that was
        // the reference before. Time 0 keeps the ages from counting up from samples that were
        // never taken.
        describeClock ({}, snapshot, 0);
    }

    metronome.describe (snapshot);
}

// Fills the same entry as describePartner, but from local state: there is no link to ask, so the
// connection flags are simply true.
MeetingSession::Participant Ensemble::describeSelf (const Appearance& appearance) const
{
    MeetingSession::Participant entry;
    entry.id = roster.participantId;
    entry.name = name;
    entry.role = role;
    entry.avatar = AvatarTable[(std::size_t) appearance.avatarIndex].id;
    entry.self = entry.connected = entry.liveReady = entry.videoCapable = true;
    entry.host = roster.hosting;
    // The send level is read live from the bridge, so it needs no age test as a partner's level
    // does.
    entry.sounding = bridge.sendLevel > audibleLevel;
    entry.clockReady = metronome.isClockReady();
    entry.picture = appearance.picture;
    // A picture is the only sign of a running camera here, so the two fields cannot disagree.
    entry.cameraOn = appearance.picture != nullptr;
    entry.heldNotes = localNotes.held();
    // The local keys do not come from a message, so they cannot expire.
    entry.notesStale = false;
    return entry;
}
} // namespace corvane
