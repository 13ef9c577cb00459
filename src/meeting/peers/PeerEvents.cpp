/*
 * Turns what WebRTC reports about one connection into the peer's status, short diagnostic records
 * and signals for the other side. State callbacks store the new value in `status` and end in
 * `runtime.publish()`, which rebuilds the snapshot from it. Apart from the gathering and data
 * channel state callbacks, the handlers check `hasFailed()` before they change anything, so a peer
 * that was given up keeps its last status. Local candidates leave through `sendSignal`, while
 * remote channels and tracks are kept in members that the sending, receiving and level code uses.
 */
#include "core/Json.h"
#include "core/Text.h"
#include "meeting/peers/DataChannels.h"
#include "meeting/peers/Peer.h"

#include <p2p/base/port.h>

namespace corvane
{
namespace
{
using Peer = MeetingSession::Impl::Runtime::Peer;

// The limit is a pixel count, so a picture of another shape passes as long as its area is no
// larger.
constexpr int maxWantedPixels = VideoPicture::maxSentWidth * VideoPicture::maxSentHeight;
constexpr int maxWantedFramesPerSecond = 15;

/** The diagnostics keep no free text, so a reason is stored as its place in this list, or as -1. */
int switchReasonCode (const juce::String& reason)
{
    // The place in the list is the stored code, for example 7 for "data received". A new reason
    // belongs at the end, because inserting one earlier would change the meaning of codes already
    // recorded.
    static constexpr std::array reasons { "unknown",
                                          "remote candidate generation maybe changed",
                                          "network preference changed",
                                          "new candidate pairs created from a new local candidate",
                                          "new candidate pairs created from a new remote candidate",
                                          "a new candidate pair created from an unknown remote address",
                                          "nomination on the controlled side",
                                          "data received",
                                          "candidate pair state changed",
                                          "selected candidate pair destroyed",
                                          "ice-controller-request-recheck",
                                          "application requested" };

    // The whole text must match, so a known reason with anything added to it gives -1.
    const auto found = std::ranges::find_if (reasons, [&] (const char* text) { return reason == text; });
    return found == reasons.end() ? -1 : int (found - reasons.begin());
}

bool isRelay (const cricket::Candidate& candidate)
{
    return candidate.type() == cricket::RELAY_PORT_TYPE;
}
} // namespace

void Peer::reportConnection (std::initializer_list<juce::NamedValueSet::NamedValue> fields) const
{
    const auto record = makeJsonObject ({ { "peer", number } });

    // The fields are set after `peer`, so a field of that same name would replace the number.
    for (const auto& field : fields)
        record.getDynamicObject()->setProperty (field.name, field.value);

    runtime.impl.diagnostics.report (DiagnosticLog::Event::connection, record);
}

void Peer::OnConnectionChange (PeerStatus::ConnectionState state)
{
    using enum PeerStatus::ConnectionState;

    if (hasFailed())
        return;

    status.connectionState = state;
    // Only `kConnected` counts. A change to `kDisconnected` clears the flag at once, which is what
    // lets `checkIceRestart` start its wait.
    status.connected = state == kConnected;
    // A new connection is recorded as connecting, while `status` keeps the true `kNew`.
    reportConnection ({ { "stage", stateName (state == kNew ? kConnecting : state) } });

    if (status.connected)
    {
        // Being connected ends an outage. Clearing the two restart fields allows one ICE restart
        // in the next outage and makes its delay count from the beginning; `wasConnected`
        // remembers that a route has worked before.
        wasConnected = true;
        iceRestarted = false;
        iceRestartSinceUs = 0;
    }

    // A failure of ICE has been recorded already, and says more.
    if (state == kFailed && status.iceState != PeerStatus::IceState::kIceConnectionFailed)
        runtime.impl.snapshots.recordFailure ("WebRTC",
                                              utf8 ("Медиаканал WebRTC не установлен. Проверьте интернет и TURN; "
                                                    "войдите во встречу снова."));

    runtime.publish();
}

void Peer::OnStandardizedIceConnectionChange (PeerStatus::IceState state)
{
    if (hasFailed())
        return;

    // Stored before anything else, because `OnConnectionChange` reads it to avoid recording a
    // second failure for the same cause.
    status.iceState = state;
    reportConnection ({ { "component", "ice" }, { "stage", stateName (state) } });

    if (state == PeerStatus::IceState::kIceConnectionFailed)
        runtime.impl.snapshots.recordFailure ("ICE",
                                              utf8 ("Не найден рабочий прямой или TURN-маршрут. Проверьте интернет, "
                                                    "разрешение брандмауэра и доступность TURN; войдите снова."));

    runtime.publish();
}

void Peer::OnIceGatheringChange (PeerStatus::GatheringState state)
{
    status.gatheringState = state;
    runtime.publish();
}

void Peer::OnIceCandidate (const webrtc::IceCandidateInterface* candidate)
{
    std::string line;

    // A candidate that can't be written as text is neither counted nor sent.
    if (hasFailed() || ! candidate->ToString (&line))
        return;

    ++status.localCandidates;

    if (isRelay (candidate->candidate()))
        ++status.relayCandidates;

    // `parseCandidate` on the other side reads these same keys, so a renamed key must change in
    // both places.
    sendSignal (makeJsonObject ({ { "type", "candidate" },
                                  { "candidate", juce::String (line) },
                                  { "mid", juce::String (candidate->sdp_mid()) },
                                  { "mline", candidate->sdp_mline_index() } }));
}

void Peer::OnIceCandidateError (const std::string&, int, const std::string&, int code, const std::string&)
{
    if (hasFailed())
        return;

    // Only the newest code is kept, and the address, URL and text that come with it are dropped.
    // `detailLine` later shows the code to the user.
    status.lastIceError = code;
    reportConnection ({ { "component", "ice" }, { "code", code } });
    runtime.publish();
}

void Peer::OnIceSelectedCandidatePairChanged (const cricket::CandidatePairChangeEvent& event)
{
    if (hasFailed())
        return;

    const auto& local = event.selected_candidate_pair.local;
    // For a relayed local candidate, `relay_protocol()` tells how this side reaches the relay,
    // which may differ from the protocol used beyond it. It is empty for other candidates, which
    // then give their own protocol.
    const auto transport = local.relay_protocol().empty() ? local.protocol() : local.relay_protocol();
    // Has to be worked out before `routeLabel` is replaced, as it compares the previous route with
    // the new one. Going from "TURN / UDP" to a relay reached by "tcp" gives true; coming from
    // "Direct" or from no route gives false.
    const auto fellBackToTcp = status.routeLabel == describeRoute (true, "udp") && local.relay_protocol() == "tcp";

    status.relayRoute = isRelay (local) || isRelay (event.selected_candidate_pair.remote);
    status.routeLabel = describeRoute (status.relayRoute, transport);

    reportConnection ({ { "route", status.relayRoute ? "turn" : "direct" },
                        { "transport", juce::String (transport) },
                        { "pairChanges", ++pairChanges },
                        { "reasonCode", switchReasonCode (event.reason) } });

    // The frames lost while the old route died would otherwise freeze the picture until the receiver complains.
    if (fellBackToTcp && wasConnected)
        requestKeyFrame();

    runtime.publish();
}

void Peer::OnDataChannel (rtc::scoped_refptr<webrtc::DataChannelInterface> channel)
{
    const auto label = channel->label();
    // Points at the member that the label belongs to, or at nothing for an unknown label, so that
    // one check and one assignment serve both channels.
    auto* const member = label == controlChannelLabel ? &controlChannel
                         : label == liveChannelLabel  ? &liveChannel
                                                      : nullptr;

    // A second channel with a known label is closed too, so it can't displace the one in use.
    if (hasFailed() || member == nullptr || *member != nullptr)
        return channel->Close();

    *member = channel;
    // Observing starts only after the member is set, because the callbacks look the channel up
    // there.
    channel->RegisterObserver (this);
}

void Peer::OnTrack (rtc::scoped_refptr<webrtc::RtpTransceiverInterface> transceiver)
{
    if (hasFailed())
        return;

    const auto track = transceiver->receiver()->track();

    if (track->kind() == webrtc::MediaStreamTrackInterface::kVideoKind)
    {
        rtc::VideoSinkWants wants;
        // Asks the source to turn the frames upright, so the sink needn't handle rotation.
        wants.rotation_applied = true;
        wants.max_pixel_count = maxWantedPixels;
        wants.max_framerate_fps = maxWantedFramesPerSecond;

        // The old track has to be detached while `remoteVideo` still refers to it; after the
        // assignment below, the sink could no longer be removed from it.
        detachRemoteVideo();
        remoteVideo = static_cast<webrtc::VideoTrackInterface*> (track.get());
        remoteVideo->AddOrUpdateSink (&pictures, wants);
    }
    else if (track->kind() == webrtc::MediaStreamTrackInterface::kAudioKind)
    {
        detachRemoteAudio();
        remoteAudio = static_cast<webrtc::AudioTrackInterface*> (track.get());
        remoteAudio->AddSink (&level);
        // A new track has to take over the present mute setting, or a muted participant would be
        // heard again after a new track arrives.
        remoteAudio->set_enabled (! muted);
    }
}

void Peer::OnStateChange()
{
    // Reading the channel and publishing are left to the signalling thread. The state is read when
    // the task runs, so two quick changes may both report the later one.
    runtime.media.signalingThread->PostTask (weakly (
        [this]
        {
            // Whichever channel changed, the code is that of the live channel, for example 1 for
            // open. It is empty while there is no live channel.
            reportConnection (
                { { "component", "sctp" },
                  { "code", liveChannel != nullptr ? juce::var (int (liveChannel->state())) : juce::var() } });
            runtime.publish();
        }));
}
} // namespace corvane
