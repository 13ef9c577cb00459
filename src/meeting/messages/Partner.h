#pragma once

#include "meeting/messages/ClockProbes.h"
#include "meeting/messages/PartnerLink.h"
#include "meeting/messages/Profile.h"
#include "meeting/messages/RemoteNotes.h"

#include <optional>

namespace corvane
{
/** One other participant, as the messages know it: what it has told us and what we have told it.

    Nothing is queued or acknowledged here. A step counts as done only once the channel has taken its message, so
    whatever could not be sent is simply tried again by the next tick. Signalling thread only. */
class Partner
{
public:
    /** What a "metro-state" said, as far as needed to know that the partner lacks a newer one. */
    struct MetronomeDigest
    {
        std::int64_t revision = -1;
        juce::String starterId;
        bool rhythmAvailable = false;
        juce::String rhythmPerformer;

        bool operator== (const MetronomeDigest&) const = default;
    };

    Partner (juce::String participantId, PartnerLink&, const MeetingAudioBridge&);

    /** In the most compact form that the partner can read. False when the link is down, the meeting is not live or the
        channel is backed up. */
    bool send (const juce::var& message, Channel);
    bool send (const Envelope&, Channel);

    void sendCameraStateIfNeeded (bool cameraOn);
    void sendVideoReadyIfNeeded();
    void sendPingIfDue (std::int64_t nowUs);

    void receiveCameraState (const juce::var& message);
    void receiveVideoReady (const juce::var& message);
    void answerPing (const juce::var& message, std::int64_t arrivalUs, std::int64_t nowUs);

    /** Both sides have added their camera tracks, so an offer made now carries both. */
    bool isVideoAgreed() const { return videoReadySent && remoteVideoReady; }

    const juce::String id;
    PartnerLink& link;
    MessageLimiter limiter;

    Profile profile;
    bool profileReceived = false, profileSent = false;
    int sentAvatarIndex = -1;

    RemoteNotes notes;
    std::int64_t lastNotesSentUs = 0;
    ClockProbes clock;

    // Used by the host alone.
    MetronomeDigest sentMetronome;
    std::int64_t lastMetroRequestUs = 0, lastRhythmRequestUs = 0;

private:
    Envelope wrap (const juce::var& message, Channel) const;

    const MeetingAudioBridge& bridge;
    std::optional<bool> sentCameraOn;
    bool videoReadySent = false, remoteVideoReady = false;
};
} // namespace corvane
