/*
 * Runs the exchange of descriptions and candidates that sets up a connection and changes it later.
 * An offer or answer is created, applied locally and only then sent; a remote one is parsed,
 * checked and applied, and an offer is then answered. Each step continues in the callback of the
 * one before and first asks again whether the peer is usable. Remote candidates wait in
 * `pendingCandidates` until `remoteReady` is set.
 */
#include "core/Json.h"
#include "core/Text.h"
#include "meeting/messages/MessageValues.h"
#include "meeting/peers/DescriptionObservers.h"
#include "meeting/peers/Peer.h"
#include "meeting/peers/SafeDescription.h"

namespace corvane
{
namespace
{
using Peer = MeetingSession::Impl::Runtime::Peer;

constexpr int maxSdpLength = 65536;
constexpr int maxCandidateLength = 4096;
constexpr int maxMidLength = 64;
constexpr std::int64_t maxMediaLineIndex = 16;
constexpr std::size_t maxPendingCandidates = 128;

// Long enough for a standby route to take over first.
constexpr std::int64_t iceRestartDelayUs = 500'000;

std::unique_ptr<webrtc::IceCandidateInterface> parseCandidate (const juce::var& payload)
{
    const auto line = payload["candidate"].toString();
    const auto mid = payload["mid"].toString();
    std::int64_t index = 0;

    // The limits are checked before WebRTC parses the text. A media line index of 16 still passes,
    // 17 does not.
    if (line.length() > maxCandidateLength || mid.length() > maxMidLength || ! readCount (payload["mline"], index)
        || index > maxMediaLineIndex)
        return nullptr;

    return std::unique_ptr<webrtc::IceCandidateInterface> (
        webrtc::CreateIceCandidate (mid.toStdString(), int (index), line.toStdString(), nullptr));
}

std::unique_ptr<webrtc::SessionDescriptionInterface> parseDescription (webrtc::SdpType type, const juce::var& sdp)
{
    if (! sdp.isString() || sdp.toString().length() > maxSdpLength)
        return nullptr;

    auto description = webrtc::CreateSessionDescription (type, sdp.toString().toStdString());
    // Text that doesn't parse and a description that `isSafeToApply` refuses both end as null,
    // which makes the caller give the peer up.
    return description != nullptr && isSafeToApply (*description->description()) ? std::move (description) : nullptr;
}
} // namespace

bool Peer::makeOffer (bool iceRestart)
{
    // `offerPending` covers the time in which the offer is being created and the signalling state
    // is still stable. Without it, a second call could start another offer. False means that
    // nothing was started and the caller may try again.
    if (! isUsable() || offerPending || connection->signaling_state() != PeerStatus::SignalingState::kStable)
        return false;

    offerPending = true;
    // The channels have to exist before the offer is created, so that it can describe them.
    createChannels();

    webrtc::PeerConnectionInterface::RTCOfferAnswerOptions options;
    options.ice_restart = iceRestart;
    connection->CreateOffer (observeCreation().get(), options);
    return true;
}

bool Peer::renegotiateForVideo()
{
    return leadsRenegotiation() && makeOffer();
}

void Peer::checkIceRestart (std::int64_t nowUs)
{
    const auto iceIsDown = status.iceState == PeerStatus::IceState::kIceConnectionFailed
                           || status.iceState == PeerStatus::IceState::kIceConnectionDisconnected;

    // A restart is only for a relayed connection that has worked before, at most once per outage,
    // and only from the side that leads, so that both sides don't offer at once.
    if (status.connected || ! iceIsDown || ! wasConnected || ! status.relayRoute || iceRestarted
        || ! leadsRenegotiation())
        return;

    // Zero means that the wait has not begun. With an outage first seen at 10,000,000 µs, a tick
    // at 10,480,000 still waits and one at 10,500,000 makes the offer.
    if (iceRestartSinceUs == 0)
        iceRestartSinceUs = nowUs;

    // `makeOffer` is reached only after the delay. If it refuses, nothing is marked and the next
    // tick tries again.
    if (nowUs - iceRestartSinceUs >= iceRestartDelayUs && makeOffer (true))
    {
        iceRestarted = true;
        ++status.iceRestarts;
    }
}

rtc::scoped_refptr<webrtc::CreateSessionDescriptionObserver> Peer::observeCreation()
{
    return rtc::make_ref_counted<CreatedDescription> (
        weakly ([this] (CreatedDescription::Description created) { applyLocalDescription (std::move (created)); }));
}

void Peer::applyLocalDescription (std::unique_ptr<webrtc::SessionDescriptionInterface> description)
{
    if (! isUsable())
        return;

    std::string sdp;

    if (description == nullptr || ! description->ToString (&sdp))
        return fail (utf8 ("Не удалось создать SDP участника"));

    // The type and text are taken now, because the description itself is moved away before the
    // callback runs.
    const auto wasOffer = description->GetType() == webrtc::SdpType::kOffer;
    const auto payload =
        makeJsonObject ({ { "type", juce::String (description->type()) }, { "sdp", juce::String (sdp) } });

    const auto onApplied = [this, wasOffer, payload] (bool applied)
    {
        if (! isUsable())
            return;

        // Cleared whether or not the offer could be applied, since its creation is over in both
        // cases.
        if (wasOffer)
            offerPending = false;

        if (! applied)
            return fail (utf8 ("Не удалось подготовить параметры WebRTC участника"));

        // Sent only once it is in force here, so that an answer can't arrive before the offer it
        // belongs to is applied.
        sendSignal (payload);

        // The camera may just have got its encoding, which must not run unlimited until the next tick.
        setCameraActive (cameraActive);
    };

    connection->SetLocalDescription (std::move (description),
                                     rtc::make_ref_counted<SetDescription> (weakly (onApplied)));
}

void Peer::sendSignal (const juce::var& payload)
{
    // A lost signal would leave the negotiation incomplete, so a full queue ends this peer.
    if (! runtime.impl.signalling.queueSignal (participantId, payload))
        fail (utf8 ("Переполнена очередь подключения участника"));
}

void Peer::signal (const juce::var& payload)
{
    if (! isUsable())
        return;

    const auto type = payload["type"].toString();

    if (type == "candidate")
        addRemoteCandidate (payload);
    else if (type == "offer")
        applyRemoteDescription (webrtc::SdpType::kOffer, payload["sdp"]);
    else if (type == "answer")
        applyRemoteDescription (webrtc::SdpType::kAnswer, payload["sdp"]);
}

void Peer::addRemoteCandidate (const juce::var& payload)
{
    auto candidate = parseCandidate (payload);

    // A malformed candidate is only dropped, as others may still work, whereas a malformed
    // description fails the peer.
    if (candidate == nullptr)
        return;

    ++status.receivedCandidates;

    // A candidate that WebRTC does not accept now joins the queue as well, and gets another try
    // after the next remote description. Once 128 are waiting, further ones are dropped.
    if (status.remoteReady && connection->AddIceCandidate (candidate.get()))
        return;

    if (pendingCandidates.size() < maxPendingCandidates)
        pendingCandidates.push_back (std::move (candidate));
}

void Peer::applyRemoteDescription (webrtc::SdpType type, const juce::var& sdp)
{
    auto description = parseDescription (type, sdp);

    if (description == nullptr)
        return fail (utf8 ("Некорректные параметры WebRTC участника"));

    const auto onApplied = [this, type] (bool applied)
    {
        if (! isUsable())
            return;

        if (! applied)
            return fail (utf8 ("Не удалось согласовать музыкальный канал участника"));

        status.remoteReady = true;

        // The exchange empties the queue before the candidates are added, so none is offered
        // twice.
        for (const auto& candidate : std::exchange (pendingCandidates, {}))
            connection->AddIceCandidate (candidate.get());

        if (type == webrtc::SdpType::kOffer)
            connection->CreateAnswer (observeCreation().get(), {});
    };

    // Candidates that arrive while the new description is being applied have to wait for it, also
    // during a renegotiation.
    status.remoteReady = false;
    connection->SetRemoteDescription (std::move (description),
                                      rtc::make_ref_counted<RemoteDescription> (weakly (onApplied)));
}
} // namespace corvane
