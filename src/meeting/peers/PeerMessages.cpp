/*
 * Carries messages between the data channels and the ensemble, and gives the ensemble a view of
 * the peer as `PartnerLink::State`. Incoming data passes the partner's limiter and then a task on
 * the signalling thread; outgoing data goes straight to the chosen channel. The same code keeps
 * the camera in step with what the partner supports, and feeds statistics reports into the status
 * and the metrics.
 */
#include "meeting/diagnostics/CollectedStats.h"
#include "meeting/peers/Peer.h"

#include <api/make_ref_counted.h>

namespace corvane
{
namespace
{
using Peer = MeetingSession::Impl::Runtime::Peer;
}

void Peer::OnMessage (const webrtc::DataBuffer& buffer)
{
    // Taken before the task is posted, so that time spent in the thread's queue is not mistaken
    // for time on the network.
    const auto arrivalUs = steadyNowUs();

    if (! partner.limiter.admit (buffer.size(), arrivalUs))
        return;

    // Handling a message may send one, which must not happen inside the channel's own callback.
    runtime.media.signalingThread->PostTask (
        weakly ([this, arrivalUs, envelope = Envelope { { buffer.data.cdata(), buffer.size() }, buffer.binary }]
                { runtime.ensemble.handleControl (partner, envelope.open(), arrivalUs, steadyNowUs()); }));
}

PartnerLink::State Peer::state() const
{
    return { .usable = isUsable(),
             .connected = status.connected,
             .muted = muted,
             .cameraOn = remoteCameraOn,
             .rttMs = status.rttMs,
             .picture = pictures.latestPicture(),
             .audioLevel = level.audioLevel,
             .lastAudioUs = level.lastAudioUs };
}

webrtc::DataChannelInterface* Peer::dataChannel (Channel channel) const
{
    return (channel == Channel::live ? liveChannel : controlChannel).get();
}

bool Peer::isOpen (Channel channel) const
{
    return dataChannel (channel) != nullptr && dataChannel (channel)->state() == webrtc::DataChannelInterface::kOpen;
}

std::optional<std::uint64_t> Peer::bufferedBytes (Channel channel) const
{
    // No channel gives an empty result, which differs from 0, an existing channel with nothing
    // waiting.
    if (dataChannel (channel) == nullptr)
        return {};

    return dataChannel (channel)->buffered_amount();
}

bool Peer::transmit (Channel channel, const Envelope& envelope)
{
    // The channel must exist, since it is used here without a check; `isOpen` answers that
    // beforehand.
    const rtc::CopyOnWriteBuffer bytes (envelope.bytes.begin(), envelope.bytes.getSize());
    return dataChannel (channel)->Send ({ bytes, envelope.binary });
}

void Peer::setRemoteCameraOn (bool on)
{
    remoteCameraOn = on;

    // Otherwise `state()` would go on handing out the last picture of a camera that is off.
    if (! on)
        pictures.clear();
}

void Peer::serviceCamera (bool cameraOn)
{
    const auto canShowIt = partner.profile.videoCapable;

    // Attaching doesn't wait for the camera to be switched on; only the activity below follows
    // `cameraOn`.
    if (canShowIt)
        attachCamera();

    setCameraActive (cameraOn && canShowIt);
}

void Peer::renegotiateOnceVideoIsAgreed()
{
    // The flag takes the result of the attempt, so an offer that could not start now is tried
    // again on the next tick.
    if (partner.profile.videoCapable && partner.isVideoAgreed() && ! videoRenegotiated)
        videoRenegotiated = renegotiateForVideo();
}

void Peer::requestStats()
{
    if (isUsable())
        connection->GetStats (
            rtc::make_ref_counted<CollectedStats> (weakly (std::bind_front (&Peer::onPeerStats, this))).get());
}

void Peer::onPeerStats (double rttMs, const AudioReception& reception, const juce::var& details)
{
    // The report comes some time after the request, and the peer may have closed or failed
    // meanwhile.
    if (! isUsable())
        return;

    status.rttMs = rttMs;
    status.reception = reception;
    status.stats = details;

    if (const auto& diagnostics = runtime.impl.diagnostics; diagnostics.sink)
        for (const auto& fields :
             metrics.makeRecords (number, partner, reception, details, pictures.counters(), steadyNowUs()))
            diagnostics.report (DiagnosticLog::Event::metrics, fields);

    runtime.publish();
}
} // namespace corvane
