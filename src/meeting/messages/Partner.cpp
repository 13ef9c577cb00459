/*
 * Sends messages to one participant and takes in what it says about camera, video and clock. A
 * JSON message first passes through wrap, which picks text or a compact form by the partner's
 * profile, and then through the same checks as a ready envelope. Camera and video-ready messages
 * are noted as sent only after send returned true, so a refused one goes out on a later call.
 */
#include "meeting/messages/Partner.h"

#include "core/Json.h"
#include "meeting/messages/ClockMessage.h"
#include "meeting/messages/MessageValues.h"

namespace corvane
{
namespace
{
// The live queue is kept short, so that fresh notes and probes never wait behind old ones.
constexpr std::uint64_t maxControlBacklogBytes = 16384, maxLiveBacklogBytes = 4096;
} // namespace

Partner::Partner (juce::String participantId, PartnerLink& linkToUse, const MeetingAudioBridge& bridgeToWatch)
    : id (std::move (participantId)), link (linkToUse), bridge (bridgeToWatch)
{
}

bool Partner::send (const juce::var& message, Channel channel)
{
    return send (wrap (message, channel), channel);
}

bool Partner::send (const Envelope& envelope, Channel channel)
{
    const auto maxBacklogBytes = channel == Channel::live ? maxLiveBacklogBytes : maxControlBacklogBytes;

    // Empty bytes are what encodeNotesMessage gives for an invalid message. isOpen must come
    // before transmit, which expects an open channel. A live queue of exactly 4096 bytes still
    // takes one more message, so the limit can be overshot by that message.
    return ! envelope.bytes.isEmpty() && link.state().usable && bridge.isLive() && link.isOpen (channel)
           && link.bufferedBytes (channel).value_or (0) <= maxBacklogBytes && link.transmit (channel, envelope);
}

Envelope Partner::wrap (const juce::var& message, Channel channel) const
{
    // Leaving the type blank on the control channel confines the compact forms to the live one.
    const auto type = channel == Channel::live ? message["type"].toString() : juce::String();

    if (profile.compactNotes && type == "notes")
        return { encodeNotesMessage (message, profile.compactNotesV2), true };

    if (profile.compactClock && (type == "clock-ping" || type == "clock-pong"))
        return { encodeClockMessage (message), true };

    return Envelope::ofText (message);
}

void Partner::sendCameraStateIfNeeded (bool cameraOn)
{
    // An empty sentCameraOn differs from both true and false, so the first state goes out even
    // when the camera is off.
    if (profile.videoCapable && sentCameraOn != cameraOn
        && send (makeJsonObject ({ { "type", "camera-state" }, { "enabled", cameraOn } }), Channel::control))
        sentCameraOn = cameraOn;
}

void Partner::sendVideoReadyIfNeeded()
{
    if (profile.videoCapable && ! videoReadySent)
        videoReadySent = send (makeJsonObject ({ { "type", "video-ready" } }), Channel::control);
}

void Partner::sendPingIfDue (std::int64_t nowUs)
{
    // The profile must have come first, since wrap chooses the form of the ping by it.
    if (! profileReceived || ! clock.isPingDue (link.state().rttMs, nowUs))
        return;

    if (send (makeClockPing (nowUs), Channel::live))
        clock.pingWasSent (nowUs);
    else
        ++clock.pingFailures;
}

void Partner::receiveCameraState (const juce::var& message)
{
    if (profile.videoCapable && message["enabled"].isBool())
        link.setRemoteCameraOn (message["enabled"]);
}

void Partner::receiveVideoReady (const juce::var& message)
{
    // "bundled": true answers a fallback from a separate video connection, which we never make.
    const auto& bundled = message["bundled"];

    if (profile.videoCapable && (! message.hasProperty ("bundled") || (bundled.isBool() && ! (bool) bundled)))
        remoteVideoReady = true;
}

void Partner::answerPing (const juce::var& message, std::int64_t arrivalUs, std::int64_t nowUs)
{
    // A ping without a readable t0 gets no answer, and that does not count as a failure.
    if (std::int64_t t0 = 0;
        readCount (message["t0"], t0) && ! send (makeClockPong (t0, arrivalUs, nowUs), Channel::live))
        ++clock.pongFailures;
}
} // namespace corvane
