/*
 * Routes partner messages, user commands and the per-tick sends of one meeting. Incoming objects
 * are dispatched by their "type" to the partner, its clock or notes, or the shared metronome;
 * outgoing ones leave from service(). The roster is shared with the metronome and points at
 * partners owned elsewhere. What a partner still has to be sent is kept as flags and times on that
 * partner, so a send that did not succeed is tried again on a later tick.
 */
#include "meeting/messages/Ensemble.h"

#include "meeting/MeetingInvite.h"
#include "meeting/messages/MessageValues.h"
#include "meeting/messages/MetronomeMessages.h"

namespace corvane
{
Ensemble::Ensemble (Setup setup, MeetingAudioBridge& bridgeToUse)
    : bridge (bridgeToUse),
      roster { setup.participantId, setup.hostParticipantId, setup.hosting },
      name (setup.name),
      role (setup.role),
      onCorrelationKnown (std::move (setup.onCorrelationKnown)),
      localNotes (bridgeToUse),
      metronome (roster, bridgeToUse)
{
    // A host's callback runs inside this constructor, before the caller has the finished object.
    // It therefore has to come after the initialisers, which set onCorrelationKnown.
    if (roster.hosting)
        setCorrelationId (juce::Uuid().toString());
}

void Ensemble::add (Partner& partner)
{
    roster.byId[partner.id] = &partner;
}

void Ensemble::remove (const juce::String& participantId, std::int64_t nowUs)
{
    roster.byId.erase (participantId);
    metronome.participantGone (participantId, nowUs);
}

void Ensemble::linkFailed (Partner& partner, std::int64_t nowUs)
{
    // Clearing the notes drops what was last heard from this partner, since no further message
    // will update it. The partner stays in the roster, unlike in remove().
    partner.notes = {};
    metronome.participantGone (partner.id, nowUs);
}

void Ensemble::handleControl (Partner& from, const juce::var& message, std::int64_t arrivalUs, std::int64_t nowUs)
{
    // Messages can still arrive for a link that is no longer usable; they must not refill state
    // that linkFailed() has just cleared.
    if (! from.link.state().usable)
        return;

    const auto type = message["type"].toString();

    if (type == "profile")
        receiveProfile (from, message);
    else if (type == "camera-state")
        from.receiveCameraState (message);
    else if (type == "video-ready")
        from.receiveVideoReady (message);
    else if (type == "notes" && bridge.isLive())
        from.notes.receive (message, arrivalUs, from.clock.estimator, nowUs);
    else if (type == "clock-ping")
        from.answerPing (message, arrivalUs, nowUs);
    else if (type == "clock-pong")
        from.clock.receivePong (message, arrivalUs);
    else if (type == "metro-request")
        metronome.receiveMetroRequest (from, message, arrivalUs, nowUs);
    else if (type == "metro-state")
        metronome.receiveMetroState (from, message);
    else if (type == "rhythm-request")
        metronome.receiveRhythmRequest (from, message, arrivalUs);
}

void Ensemble::service (std::span<const juce::var> commands, const Appearance& appearance, std::int64_t nowUs)
{
    // Keys and clock are brought up to date first, so that commands and the messages built below
    // work with this tick's state.
    localNotes.takeHeldKeys (nowUs);
    metronome.followClock (nowUs);

    // Commands come before the sends, so a new name reaches usable partners in the same tick.
    for (const auto& command : commands)
        carryOut (command, nowUs);

    for (auto& partner : roster.partners())
    {
        if (! partner.link.state().usable)
            continue;

        sendProfileIfNeeded (partner, appearance.avatarIndex);
        partner.sendVideoReadyIfNeeded();
        partner.sendCameraStateIfNeeded (appearance.picture != nullptr);
        partner.sendPingIfDue (nowUs);
    }

    sendNotesIfDue (nowUs);
    metronome.finishTick (nowUs);
}

void Ensemble::setCorrelationId (const juce::String& id)
{
    correlationId = id;
    onCorrelationKnown (id);
}

void Ensemble::receiveProfile (Partner& from, const juce::var& message)
{
    const auto profile = Profile::read (message);

    if (! profile)
        return;

    from.profile = *profile;
    from.profileReceived = true;

    // Only the host's tag counts, and only while no id is known. Profiles are sent again after a
    // rename or avatar change, and the test for an empty id keeps the callback from running twice.
    if (roster.isOurHost (from) && correlationId.isEmpty() && profile->diagnosticTag.isNotEmpty())
        setCorrelationId (profile->diagnosticTag);
}

void Ensemble::carryOut (const juce::var& command, std::int64_t nowUs)
{
    const auto type = command["type"].toString();

    if (type == "mute")
    {
        if (auto* partner = roster.find (command["peer"]))
            partner->link.setMuted (readFlag (command["muted"]));
    }
    else if (type == "metro")
    {
        MetronomeState wanted;
        std::int64_t expectedRevision = 0;

        // Both values must parse before the metronome is asked, because the expected revision
        // tells whether the user saw the latest state.
        if (metronomeFromVar (command["command"], wanted) && readCount (command["expectedRevision"], expectedRevision))
            metronome.requestMetronome (wanted, expectedRevision, roster.participantId, nowUs);
    }
    else if (type == "rhythm")
    {
        // An empty id passes this check and is handed on as a choice too.
        if (juce::String performerId; readOptionalParticipantId (command["rhythmPerformer"], performerId))
            metronome.selectRhythmPerformer (performerId);
    }
    else if (type == "profile")
    {
        rename (command["name"]);
    }
}

void Ensemble::rename (const juce::var& newName)
{
    juce::String cleaned;

    // An unchanged name stops here, as going on would send every partner the same profile again.
    if (! readDisplayName (newName, cleaned) || cleaned == name)
        return;

    name = cleaned;

    for (auto& partner : roster.partners())
        partner.profileSent = false;
}

void Ensemble::sendProfileIfNeeded (Partner& partner, int avatarIndex)
{
    // The avatar is compared with the one last sent to this very partner, so a change needs no
    // flag to be reset.
    if (partner.profileSent && partner.sentAvatarIndex == avatarIndex)
        return;

    const auto diagnosticTag = roster.hosting ? correlationId : juce::String();

    // Both fields are written only after a successful send; otherwise the next tick tries again.
    if (partner.send (makeProfileMessage (name, role, avatarIndex, diagnosticTag), Channel::control))
    {
        partner.profileSent = true;
        partner.sentAvatarIndex = avatarIndex;
    }
}

void Ensemble::sendNotesIfDue (std::int64_t nowUs)
{
    // The message is built once and shared, so all partners get the same sequence number for the
    // same state.
    const auto notes = localNotes.buildIfDue (nowUs, metronome.isClockReady());

    if (! notes)
        return;

    const auto message = notesToVar (*notes);

    // send() comes last in the condition, so it runs only for partners that are due. With idle
    // keys and a 600 ms round trip, that is every 100 ms.
    for (auto& partner : roster.partners())
        if (partner.profileReceived && localNotes.isDueFor (partner.lastNotesSentUs, partner.link.state().rttMs, nowUs)
            && partner.send (message, Channel::live))
            partner.lastNotesSentUs = nowUs;
}
} // namespace corvane
