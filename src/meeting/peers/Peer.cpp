#include "meeting/peers/Peer.h"

#include "core/Text.h"
#include "meeting/peers/DataChannels.h"
#include "rtc/TurnStandbyIceTransportFactory.h"

namespace corvane
{
namespace
{
using Peer = MeetingSession::Impl::Runtime::Peer;
using Configuration = webrtc::PeerConnectionInterface::RTCConfiguration;

constexpr int maxBitrateBps = 512'000;
constexpr int cameraMaxBitrateBps = 240'000;
constexpr int cameraStartingBitrateBps = cameraMaxBitrateBps / 2; // for the moment of switching on
constexpr double cameraMaxFramesPerSecond = 15.0;
constexpr double cameraBitratePriority = 0.25; // the music has 1
constexpr std::int64_t minKeyFrameIntervalUs = 3'000'000;

Configuration makeConfiguration (const IceServers& servers, bool forceRelay)
{
    Configuration configuration;
    configuration.servers = servers;
    configuration.type = forceRelay ? webrtc::PeerConnectionInterface::kRelay : webrtc::PeerConnectionInterface::kAll;
    configuration.bundle_policy = webrtc::PeerConnectionInterface::kBundlePolicyMaxBundle;
    configuration.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
    configuration.enable_ice_renomination = true;
    return configuration;
}

/** With a second way to the relay at hand, it pays to keep that way warm and to notice a dead route early. */
void useTurnStandby (Configuration& configuration, webrtc::PeerConnectionDependencies& dependencies)
{
    constexpr int receivingTimeoutMs = 700;
    constexpr int backupPingIntervalMs = 750;
    constexpr int stablePingIntervalMs = 500;

    configuration.ice_connection_receiving_timeout = receivingTimeoutMs;
    configuration.ice_backup_candidate_pair_ping_interval = backupPingIntervalMs;
    configuration.stable_writable_connection_ping_interval_ms = stablePingIntervalMs;
    dependencies.ice_transport_factory = std::make_unique<TurnStandbyIceTransportFactory>();
}
} // namespace

Peer::Peer (Runtime& owner, std::string id, int peerNumber)
    : participantId (std::move (id)),
      number (peerNumber),
      partner (participantId, *this, owner.impl.bridge),
      pictures ([this] { return remoteCameraOn && runtime.impl.bridge.isLive(); }),
      runtime (owner)
{
}

Peer::~Peer()
{
    close();
}

void Peer::createConnection()
{
    auto configuration = makeConfiguration (runtime.iceServers, runtime.impl.settings.forceRelay);
    webrtc::PeerConnectionDependencies dependencies (this);

    if (hasUdpAndTcpTurn (runtime.iceServers))
        useTurnStandby (configuration, dependencies);

    auto created = runtime.media.factory->CreatePeerConnectionOrError (configuration, std::move (dependencies));

    if (! created.ok())
        return fail (utf8 ("Не удалось создать WebRTC-соединение участника"));

    connection = created.MoveValue();
    status.localRenomination = connection->GetConfiguration().enable_ice_renomination;

    webrtc::BitrateSettings bitrate;
    bitrate.max_bitrate_bps = maxBitrateBps;

    if (! connection->SetBitrate (bitrate).ok())
        return fail (utf8 ("Не удалось ограничить сетевой поток участника"));

    if (! connection->AddTrack (runtime.media.musicTrack, { "corvane" }).ok())
        fail (utf8 ("Не удалось подключить аудиотрек участника"));
}

void Peer::setIceServers (const IceServers& servers)
{
    if (! isUsable())
        return;

    // A connection that rejects the new list keeps its old one.
    auto configuration = connection->GetConfiguration();
    configuration.servers = servers;
    connection->SetConfiguration (configuration);
}

void Peer::createChannels()
{
    if (controlChannel != nullptr)
        return;

    const auto open = [this] (const char* label, const webrtc::DataChannelInit& init)
    {
        if (auto created = connection->CreateDataChannelOrError (label, &init); created.ok())
            OnDataChannel (created.MoveValue());
    };

    open (controlChannelLabel, makeControlChannelInit());
    open (liveChannelLabel, makeLiveChannelInit());
}

void Peer::detachRemoteAudio()
{
    if (const auto track = std::exchange (remoteAudio, nullptr))
        track->RemoveSink (&level);
}

void Peer::detachRemoteVideo()
{
    if (const auto track = std::exchange (remoteVideo, nullptr))
        track->RemoveSink (&pictures);
}

void Peer::close()
{
    detachRemoteAudio();
    detachRemoteVideo();
    pictures.clear();
    level.reset();

    for (auto* member : { &controlChannel, &liveChannel })
    {
        if (const auto channel = std::exchange (*member, nullptr))
        {
            channel->UnregisterObserver();
            channel->Close();
        }
    }

    cameraSender = nullptr;

    // Close() calls back, and those callbacks must already find this Peer without a connection.
    if (const auto closed = std::exchange (connection, nullptr))
        closed->Close();

    offerPending = false;
    pendingCandidates.clear();
    status.forgetConnection();
}

void Peer::fail (const juce::String& reason)
{
    if (hasFailed())
        return;

    status.failure = reason;
    runtime.impl.snapshots.recordFailure ("WebRTC peer", reason);
    runtime.impl.signalling.outbox.eraseQueuedSignals (participantId);

    runtime.media.signalingThread->PostTask (weakly (
        [this]
        {
            close();
            status.connectionState = PeerStatus::ConnectionState::kFailed;
            runtime.ensemble.linkFailed (partner, steadyNowUs());
            runtime.publish();
        }));
}

PeerStatus Peer::currentStatus() const
{
    auto current = status;
    current.waitingCandidates = int (pendingCandidates.size());

    if (connection != nullptr)
    {
        current.signalingState = connection->signaling_state();
        current.hasLocalDescription = connection->local_description() != nullptr;
        current.hasRemoteDescription = connection->remote_description() != nullptr;
    }

    return current;
}

void Peer::setMuted (bool shouldBeMuted)
{
    muted = shouldBeMuted;

    if (remoteAudio != nullptr)
        remoteAudio->set_enabled (! muted);
}

bool Peer::attachCamera()
{
    if (! isUsable())
        return false;

    if (cameraSender != nullptr)
        return true;

    if (auto added = connection->AddTrack (runtime.media.cameraTrack, { "corvane-camera" }); added.ok())
    {
        cameraSender = added.MoveValue();
        setCameraActive (false);
    }
    else
    {
        fail (utf8 ("Не удалось подключить видеотрек участника"));
    }

    return ! hasFailed();
}

void Peer::setCameraActive (bool active)
{
    if (! isUsable() || cameraSender == nullptr || (cameraLimited && active == cameraActive))
        return;

    // Until it is negotiated a sender has no encodings, and would accept the settings only to forget them.
    if (cameraSender->GetParameters().encodings.empty())
        return;

    // libwebrtc's send stream takes the encoder's new settings only while it runs, and those that come with switching
    // an encoding on can reach it just before it runs again. It then keeps the last ceiling it took: libwebrtc's
    // minimum of 30 kbps when it took those of switching off, or its 10 Mbps when it was made before the camera was
    // limited. Settings that change nothing reach no one, so an encoding that goes on first gets a lower ceiling and
    // then its own, which reaches the running stream; the encoder stays under the lower one for the moment between.
    const auto applied = active
                             ? limitCamera (true, cameraStartingBitrateBps) && limitCamera (true, cameraMaxBitrateBps)
                             : limitCamera (false, cameraMaxBitrateBps);

    if (applied)
    {
        cameraLimited = true;
        cameraActive = active;
    }
    else if (! cameraLimited)
    {
        fail (utf8 ("Не удалось ограничить видеопоток участника"));
    }
}

bool Peer::limitCamera (bool active, int ceilingBps)
{
    auto parameters = cameraSender->GetParameters();
    parameters.degradation_preference = webrtc::DegradationPreference::MAINTAIN_FRAMERATE;

    for (auto& encoding : parameters.encodings)
    {
        encoding.active = active;
        encoding.max_bitrate_bps = ceilingBps;
        encoding.max_framerate = cameraMaxFramesPerSecond;
        encoding.bitrate_priority = cameraBitratePriority;
        encoding.network_priority = webrtc::Priority::kVeryLow;
    }

    return cameraSender->SetParameters (parameters).ok();
}

void Peer::requestKeyFrame()
{
    const auto now = steadyNowUs();

    if (! cameraActive || (lastKeyFrameRequestUs != 0 && now - lastKeyFrameRequestUs < minKeyFrameIntervalUs))
        return;

    lastKeyFrameRequestUs = now;

    // This libwebrtc cannot be asked for one, but an encoding that is switched on begins with one.
    setCameraActive (false);
    setCameraActive (true);
}
} // namespace corvane
