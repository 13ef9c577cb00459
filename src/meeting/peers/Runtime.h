#pragma once

#include "meeting/MeetingSessionImpl.h"
#include "meeting/messages/Ensemble.h"
#include "meeting/peers/IceServers.h"
#include "meeting/peers/MediaFactory.h"
#include "rtc/CameraFeeder.h"

#include <map>
#include <optional>
#include <thread>

namespace corvane
{
/** One admitted meeting's connections: a Peer for each other participant, and what they share.

    The meeting thread builds and destroys it. All the rest belongs to libwebrtc's signalling thread, which other
    threads reach through call(). */
class MeetingSession::Impl::Runtime
{
public:
    class Peer;

    /** Throws std::runtime_error naming the stage that failed. */
    Runtime (Impl&, const juce::var& admission);
    ~Runtime();

    /** Runs the task on the signalling thread and waits for it. */
    void call (rtc::FunctionView<void()> task) { media.signalingThread->BlockingCall (task); }

    /** The Peer of that id, made if need be. Null for a malformed id and when the meeting is full. */
    std::shared_ptr<Peer> addPeer (const std::string& id);

    /** Carries out one event of a poll. */
    void handleEvent (const juce::var& event);

    /** The server will not pass on what we have to tell this participant. */
    void handleRefusedSignal (const std::string& id);

    void updateIceServers (const juce::var& list);

    /** Asks every connection for its statistics, which arrive later. */
    void collectStats();

    /** Refreshes the snapshot. Does nothing once teardown has begun. */
    void publish();

private:
    void removePeer (const std::string& id);

    /** One pass of the service tick, which drives all that is periodic. */
    void service();

    Ensemble::Setup makeEnsembleSetup (const juce::var& admission) const;
    Ensemble::Appearance appearance() const;
    std::shared_ptr<const VideoPicture> pictureToSend() const;

    Impl& impl;
    const std::string participantId;
    Ensemble ensemble;

    MediaFactory media;
    IceServers iceServers;
    std::map<std::string, std::shared_ptr<Peer>> peers;
    int peerGeneration = 0;
    bool closing = false;

    std::optional<CameraFeeder> cameraFeeder;
    std::jthread tickThread;
};
} // namespace corvane
