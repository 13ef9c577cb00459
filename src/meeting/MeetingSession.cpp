/*
 * Forms the public face of a meeting: it checks arguments and passes the work to Impl. Hosting and
 * joining both end in Impl::begin, while changes during a meeting are queued as JSON commands told
 * apart by their "type". Decisions about what is allowed now are made on a copied snapshot, so a
 * command can still meet a newer state by the time it is handled.
 */
#include "meeting/MeetingSession.h"

#include "core/AvatarTable.h"
#include "core/Json.h"
#include "meeting/MeetingSessionImpl.h"
#include "meeting/messages/MetronomeMessages.h"

#include <algorithm>
#include <stdexcept>

namespace corvane
{
MeetingSession::MeetingSession (MeetingAudioBridge& bridge, std::uint64_t researchTracing,
                                std::int32_t researchTracingOptions, const juce::String&)
{
    // Any tracing request throws before Impl exists, so no half-built session is left behind.
    if (researchTracing != 0 || researchTracingOptions != 0)
        throw std::invalid_argument ("Research tracing is unavailable in the public client");

    impl = std::make_unique<Impl> (bridge);
}

MeetingSession::~MeetingSession() = default;

// A refused address returns false without touching Impl. Room and key stay empty, as a host has
// none to give yet.
bool MeetingSession::host (const juce::String& serverUrl, bool forceRelay, const juce::String& name,
                           const juce::String& role, std::uint64_t diagnosticSession)
{
    return isAllowedServerUrl (serverUrl)
           && impl->begin ({ .invite = { serverUrl, {}, {} },
                             .isHost = true,
                             .forceRelay = forceRelay,
                             .name = name,
                             .role = role },
                           diagnosticSession);
}

bool MeetingSession::join (const juce::String& invitation, bool forceRelay, const juce::String& name,
                           const juce::String& role, std::uint64_t diagnosticSession)
{
    MeetingInvite invite;

    // The order matters: `invite` is filled only when parsing succeeds, and && keeps begin from
    // running with an empty one.
    return parseMeetingInvite (invitation, invite)
           && impl->begin ({ .invite = invite, .isHost = false, .forceRelay = forceRelay, .name = name, .role = role },
                           diagnosticSession);
}

bool MeetingSession::leave (bool endForAll)
{
    return impl->stop (endForAll);
}

void MeetingSession::setDiagnosticSink (DiagnosticSink sink)
{
    impl->setDiagnosticSink (std::move (sink));
}

bool MeetingSession::rename (const juce::String& name)
{
    juce::String cleaned;

    // The cleaned name is sent, not the typed one. A name that cleans to nothing, or a meeting
    // that is not live, gives false and queues nothing.
    return readDisplayName (name, cleaned) && snapshot().live
           && impl->queueCommand (makeJsonObject ({ { "type", "profile" }, { "name", cleaned } }));
}

void MeetingSession::setPeerMuted (const juce::String& participantId, bool muted)
{
    impl->queueCommand (makeJsonObject ({ { "type", "mute" }, { "peer", participantId }, { "muted", muted } }));
}

void MeetingSession::setAvatar (const juce::String& avatarId)
{
    impl->avatarIndex = avatarIndex (avatarId.toStdString());
}

void MeetingSession::setCameraFrame (std::shared_ptr<VideoPicture> picture)
{
    // Null is let through and clears the frame. A picture that cannot be sent is ignored, and the
    // previous one stays.
    if (picture == nullptr || picture->isSendable())
        impl->cameraFrame = std::move (picture);
}

std::shared_ptr<VideoPicture> MeetingSession::cameraFrame() const
{
    return impl->cameraFrame;
}

bool MeetingSession::requestMetronome (const MetronomeState& state)
{
    // One copy serves both the permission check and expectedRevision, so the command names the
    // very revision on which it was judged.
    const auto now = snapshot();

    return isValidMetronomeState (state) && now.canSendMetronome (state.playing)
           && impl->queueCommand (makeJsonObject ({ { "type", "metro" },
                                                    { "command", metronomeToVar (state) },
                                                    { "expectedRevision", juce::int64 (now.current.revision) } }));
}

bool MeetingSession::selectRhythmPerformer (const juce::String& participantId)
{
    const auto now = snapshot();
    const auto isPerformer = [&] (const Participant& p) { return p.id == participantId && p.connected; };

    // An empty id skips the participant test and so clears the choice; any other must belong to a
    // connected participant. The metronome must be playing or about to play.
    return now.live && now.rhythmAvailable && (now.current.playing || now.pending.playing)
           && (participantId.isEmpty() || std::ranges::any_of (now.participants, isPerformer))
           && impl->queueCommand (makeJsonObject ({ { "type", "rhythm" }, { "rhythmPerformer", participantId } }));
}

MeetingSession::Snapshot MeetingSession::snapshot() const
{
    // Returns a copy, so the caller can read it at leisure while the meeting goes on.
    return impl->snapshots.copy();
}

bool MeetingSession::Snapshot::canSendMetronome (bool start) const
{
    // While a newer state is pending no further command is allowed: with current at 7 and pending
    // at 8 this stays false until current catches up.
    if (! live || ! starterKnown || current.revision < pending.revision)
        return false;

    // Anyone may start, but only with the clock ready, which stopping does not need.
    if (start)
        return metronomeReady && clockReady;

    // Stopping is left to the participant who started it: the entry marked as self must carry the
    // starter's id.
    return current.playing && starterId.isNotEmpty()
           && std::ranges::any_of (participants, [this] (const Participant& p) { return p.self && p.id == starterId; });
}
} // namespace corvane
