#pragma once

#include "meeting/messages/LocalNotes.h"
#include "meeting/messages/SharedMetronome.h"

#include <functional>
#include <span>

namespace corvane
{
/** Everything that the participants of one meeting tell each other beside sound and picture: profiles, camera state,
    live notes, clock probes and the shared metronome.

    It knows no connection and reads no clock but the bridge's lease: it is handed links, messages and times.
    Signalling thread only, which is why nothing here is locked. */
class Ensemble
{
public:
    struct Setup
    {
        juce::String participantId, hostParticipantId;
        bool hosting = false;
        juce::String name, role;

        /** Called once with the id that ties the participants' diagnostics logs together.
            The host makes it up at construction, and a guest learns it from the host's profile. */
        std::function<void (const juce::String& correlationId)> onCorrelationKnown;
    };

    /** What the local user may change at any moment. */
    struct Appearance
    {
        int avatarIndex = 0;
        std::shared_ptr<VideoPicture> picture; ///< null = camera off
    };

    Ensemble (Setup, MeetingAudioBridge&);

    /** The partner must stay alive until it is removed, or the ensemble is no longer used. */
    void add (Partner&);

    /** The participant has left the meeting, whether or not it was ever added: it may have started the metronome. */
    void remove (const juce::String& participantId, std::int64_t nowUs);

    /** The partner's connection was given up. It stays listed until it leaves. */
    void linkFailed (Partner&, std::int64_t nowUs);

    /** Acts on one opened message, whichever channel brought it. Anything unknown or malformed is ignored. */
    void handleControl (Partner& from, const juce::var& message, std::int64_t arrivalUs, std::int64_t nowUs);

    /** One tick: carries out the user's commands and sends whatever has changed or is due. */
    void service (std::span<const juce::var> commands, const Appearance&, std::int64_t nowUs);

    /** Fills the snapshot's participants, clock figures and metronome. */
    void describe (MeetingSession::Snapshot&, const Appearance&, std::int64_t nowUs) const;

private:
    void setCorrelationId (const juce::String&);
    void receiveProfile (Partner& from, const juce::var& message);
    void carryOut (const juce::var& command, std::int64_t nowUs);
    void rename (const juce::var& newName);
    void sendProfileIfNeeded (Partner&, int avatarIndex);
    void sendNotesIfDue (std::int64_t nowUs);
    MeetingSession::Participant describeSelf (const Appearance&) const;

    const MeetingAudioBridge& bridge;
    Roster roster;
    juce::String name, role, correlationId;
    std::function<void (const juce::String&)> onCorrelationKnown;
    LocalNotes localNotes;
    SharedMetronome metronome;
};
} // namespace corvane
