#pragma once

#include "meeting/diagnostics/PeerMetrics.h"
#include "meeting/peers/PeerStatus.h"
#include "meeting/peers/ReceivedLevel.h"
#include "meeting/peers/Runtime.h"
#include "rtc/RemotePictureSink.h"

namespace corvane
{
/** The connection to one other participant: music, camera and two data channels. Signalling thread only.

    A Peer that fails is closed but stays in the runtime, to explain itself, until its participant leaves. The other
    Peers are not affected. Whatever runs later holds it weakly.

    Peer.cpp has its life and its camera, PeerNegotiation.cpp the offer/answer exchange, PeerEvents.cpp what
    libwebrtc reports, and PeerMessages.cpp its side of the data channels and the statistics. */
class MeetingSession::Impl::Runtime::Peer final : private webrtc::PeerConnectionObserver,
                                                  private webrtc::DataChannelObserver,
                                                  private PartnerLink,
                                                  public std::enable_shared_from_this<Peer>
{
public:
    Peer (Runtime&, std::string participantId, int number);
    ~Peer() override;

    /** Creates the connection with the music track on it, or fails. */
    void createConnection();
    void setIceServers (const IceServers&);

    /** Releases the connection and all that is on it. */
    void close();

    /** Gives the participant up; the first reason stands. The closing follows as a task of its own, so this is safe
        inside libwebrtc's callbacks. */
    void fail (const juce::String& reason);

    bool hasFailed() const { return status.failure.isNotEmpty(); }
    bool isUsable() const { return connection != nullptr && ! hasFailed(); }
    PeerStatus currentStatus() const;

    /** False when there is no connection or an exchange is already under way. */
    bool makeOffer (bool iceRestart = false);

    /** Applies an offer, an answer or a candidate from the participant. */
    void signal (const juce::var& payload);

    /** Makes the offer that adds the cameras, if it is this side's to make and can be made now. */
    bool renegotiateForVideo();

    /** For every service tick. Restarts ICE once in each outage of a relayed connection. */
    void checkIceRestart (std::int64_t nowUs);

    /** Adds the local camera track, inactive, unless it is there already. False when it is not there afterwards. */
    bool attachCamera();

    /** For every service tick: it takes effect only once the camera has been negotiated. */
    void setCameraActive (bool active);

    /** For every service tick: attaches and switches the camera, as far as the profile allows. */
    void serviceCamera (bool cameraOn);

    /** For every service tick, once "video-ready" may have gone out: the one offer that carries both cameras. */
    void renegotiateOnceVideoIsAgreed();

    /** The figures arrive later, in `status` and in the diagnostics. */
    void requestStats();

    const std::string participantId;
    const int number; ///< stands for the participant in the diagnostics, and is never reused within a meeting

    PeerStatus status;
    Partner partner;
    bool muted = false;
    std::atomic<bool> remoteCameraOn { false };
    RemotePictureSink pictures;
    ReceivedLevel level;

    rtc::scoped_refptr<webrtc::PeerConnectionInterface> connection;
    rtc::scoped_refptr<webrtc::DataChannelInterface> controlChannel, liveChannel;

private:
    /** Wraps a callback so that it does nothing once this Peer is gone. */
    template <typename Callback>
    auto weakly (Callback callback)
    {
        return [weak = weak_from_this(), callback]<typename... Args> (Args&&... args)
        {
            if (const auto alive = weak.lock())
                callback (std::forward<Args> (args)...);
        };
    }

    void createChannels();
    void detachRemoteAudio();
    void detachRemoteVideo();
    void requestKeyFrame();
    bool limitCamera (bool active, int ceilingBps);

    /** Of two connected participants only one renegotiates, so that their offers never cross. */
    bool leadsRenegotiation() const { return runtime.participantId < participantId; }
    rtc::scoped_refptr<webrtc::CreateSessionDescriptionObserver> observeCreation();
    void applyLocalDescription (std::unique_ptr<webrtc::SessionDescriptionInterface>);
    void applyRemoteDescription (webrtc::SdpType, const juce::var& sdp);
    void addRemoteCandidate (const juce::var& payload);
    void sendSignal (const juce::var& payload);

    void reportConnection (std::initializer_list<juce::NamedValueSet::NamedValue> fields) const;

    // webrtc::PeerConnectionObserver
    void OnSignalingChange (PeerStatus::SignalingState) override {}
    void OnConnectionChange (PeerStatus::ConnectionState) override;
    void OnStandardizedIceConnectionChange (PeerStatus::IceState) override;
    void OnIceGatheringChange (PeerStatus::GatheringState) override;
    void OnIceCandidate (const webrtc::IceCandidateInterface*) override;
    void OnIceCandidateError (const std::string&, int, const std::string&, int code, const std::string&) override;
    void OnIceSelectedCandidatePairChanged (const cricket::CandidatePairChangeEvent&) override;
    void OnDataChannel (rtc::scoped_refptr<webrtc::DataChannelInterface>) override;
    void OnTrack (rtc::scoped_refptr<webrtc::RtpTransceiverInterface>) override;

    // webrtc::DataChannelObserver, for both channels
    void OnStateChange() override;
    void OnMessage (const webrtc::DataBuffer&) override;

    // PartnerLink
    State state() const override;
    bool isOpen (Channel) const override;
    std::optional<std::uint64_t> bufferedBytes (Channel) const override;
    bool transmit (Channel, const Envelope&) override;
    void setMuted (bool) override;
    void setRemoteCameraOn (bool) override;

    webrtc::DataChannelInterface* dataChannel (Channel) const;
    void onPeerStats (double rttMs, const AudioReception&, const juce::var& details);

    Runtime& runtime;

    rtc::scoped_refptr<webrtc::AudioTrackInterface> remoteAudio;
    rtc::scoped_refptr<webrtc::VideoTrackInterface> remoteVideo;
    rtc::scoped_refptr<webrtc::RtpSenderInterface> cameraSender;
    bool cameraLimited = false;
    bool cameraActive = false;
    bool videoRenegotiated = false;
    std::int64_t lastKeyFrameRequestUs = 0;

    bool offerPending = false;
    std::vector<std::unique_ptr<webrtc::IceCandidateInterface>> pendingCandidates;

    bool wasConnected = false;
    bool iceRestarted = false; ///< in the present outage
    std::int64_t iceRestartSinceUs = 0;
    int pairChanges = 0;

    PeerMetrics metrics;
};
} // namespace corvane
