#pragma once

#include "audio/MeetingAudioBridge.h"
#include "rtc/CameraVideoSource.h"

#include <api/peer_connection_interface.h>
#include <rtc_base/thread.h>

#include <memory>

namespace corvane
{
/** libwebrtc, set up for music: its threads, a peer-connection factory with our own classes plugged in and all speech
    processing off, and the two local tracks. One serves one meeting.

    Build and destroy it on any thread but its own, and release every connection first. */
class MediaFactory
{
public:
    /** Throws std::runtime_error naming the stage that failed. Loopback routes serve only participants on this
        machine, and merely cause STUN and TURN errors otherwise. */
    MediaFactory (MeetingAudioBridge&, bool useLoopback);
    ~MediaFactory();

    const std::unique_ptr<rtc::Thread> networkThread;
    const std::unique_ptr<rtc::Thread> signalingThread;

    // For use on the signalling thread.
    rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> factory;
    rtc::scoped_refptr<webrtc::AudioTrackInterface> musicTrack;
    rtc::scoped_refptr<webrtc::VideoTrackInterface> cameraTrack;

    rtc::scoped_refptr<CameraVideoSource> cameraSource;

private:
    void createPeerConnectionFactory (bool useLoopback);
    void release();

    rtc::scoped_refptr<webrtc::AudioDeviceModule> audioDevice;
};
} // namespace corvane
