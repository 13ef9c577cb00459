/*
 * Owns the peers of one meeting and drives them. Server events create, signal or remove peers, and
 * a separate thread calls `service()` again and again to look after cameras, ICE restarts, the
 * ensemble and video renegotiation. Whatever changes ends in `publish()`, which gathers every
 * peer's status and lets the ensemble add its part to the snapshot. Shutdown stops the feeder and
 * the tick thread before it closes the peers.
 */
#include "meeting/peers/Runtime.h"

#include "core/Json.h"
#include "core/Text.h"
#include "meeting/peers/Peer.h"
#include "platform/Threads.h"

namespace corvane
{
namespace
{
using Runtime = MeetingSession::Impl::Runtime;

// One place is taken by the local participant.
constexpr std::size_t maxPeers = MeetingSession::maxParticipants - 1;
constexpr std::chrono::milliseconds tickPause { 20 };

/** Empty when the server did not name a credible one. */
juce::String readHostParticipant (const juce::var& admission, bool isHost)
{
    const auto named = admission["hostParticipant"].toString();
    // A host accepts only its own identifier here; anyone else accepts any well-formed one.
    const auto credible = isMeetingIdentifier (named) && (! isHost || named == admission["participant"].toString());
    return credible ? named : juce::String();
}
} // namespace

Runtime::Runtime (Impl& owner, const juce::var& admission)
    : impl (owner),
      participantId (admission["participant"].toString().toStdString()),
      ensemble (makeEnsembleSetup (admission), impl.bridge),
      media (impl.bridge, isLoopbackServerUrl (impl.settings.invite.server)),
      iceServers (parseIceServers (admission["iceServers"]))
{
    cameraFeeder.emplace (media.cameraSource, [this] { return pictureToSend(); });

    tickThread = std::jthread (
        [this] (const std::stop_token& stop)
        {
            platform::setCurrentThreadName ("Corvane service tick");

            // The pause follows the work, so a tick comes every 20 ms plus the time that
            // `service()` takes.
            for (; ! stop.stop_requested(); std::this_thread::sleep_for (tickPause))
                call ([this] { service(); });
        });
}

Runtime::~Runtime()
{
    cameraFeeder.reset();
    // Assigning an empty `jthread` asks the old one to stop and joins it, so no tick can run while
    // the peers are being closed.
    tickThread = {};

    call (
        [this]
        {
            // Set first, so that closing the peers can't publish a half-dismantled meeting.
            closing = true;

            for (const auto& [id, peer] : peers)
                peer->close();

            peers.clear();
        });
}

Ensemble::Setup Runtime::makeEnsembleSetup (const juce::var& admission) const
{
    const auto& settings = impl.settings;

    // Reads `participantId` while `ensemble` is being initialised, so that member has to be
    // declared before `ensemble`. The callback keeps `this`, and so must not be called after the
    // runtime is gone.
    return { .participantId = participantId,
             .hostParticipantId = readHostParticipant (admission, settings.isHost),
             .hosting = settings.isHost,
             .name = settings.name,
             .role = settings.role,
             .onCorrelationKnown = [this] (const juce::String& id) {
                 impl.diagnostics.report (DiagnosticLog::Event::connection, makeJsonObject ({ { "correlation", id } }));
             } };
}

Ensemble::Appearance Runtime::appearance() const
{
    return { impl.avatarIndex, impl.cameraFrame.load() };
}

std::shared_ptr<const VideoPicture> Runtime::pictureToSend() const
{
    return impl.bridge.isLive() ? impl.cameraFrame.load() : nullptr;
}

std::shared_ptr<Runtime::Peer> Runtime::addPeer (const std::string& id)
{
    // Asking for a known participant is harmless and returns the existing peer, even when the
    // meeting is full.
    if (const auto known = peers.find (id); known != peers.end())
        return known->second;

    if (peers.size() >= maxPeers || ! isMeetingIdentifier (id))
        return nullptr;

    // A participant who left and returns gets a new generation number.
    const auto peer = peers[id] = std::make_shared<Peer> (*this, id, ++peerGeneration);
    ensemble.add (peer->partner);
    peer->createConnection();
    publish();
    return peer;
}

void Runtime::removePeer (const std::string& id)
{
    // The ensemble lets go of the peer's partner before the peer goes.
    const auto removed = peers.extract (id);

    // The extracted node keeps the peer alive until this function ends. As it has left the map,
    // `publish()` no longer counts it. An unknown identifier skips this step but is still passed
    // to the ensemble.
    if (removed)
        removed.mapped()->close();

    ensemble.remove (utf8 (id), steadyNowUs());
    publish();
}

void Runtime::handleEvent (const juce::var& event)
{
    const auto id = event["peer"].toString().toStdString();
    const auto type = event["type"].toString();

    // Handled before `addPeer`, which would otherwise create a peer just to remove it.
    if (type == "peer-left")
        return removePeer (id);

    // A signal may come from someone not yet known, so other events create the peer as well. Null
    // means that the meeting is full or the identifier is malformed.
    const auto peer = addPeer (id);

    if (peer == nullptr)
        return;

    // Whoever was here first makes the offer. A signal that names a transport is for one we do not have.
    if (type == "peer-joined")
        peer->makeOffer();
    else if (type == "signal" && ! event["data"].hasProperty ("transport"))
        peer->signal (event["data"]);
}

void Runtime::handleRefusedSignal (const std::string& id)
{
    // The peer may have left since the signal was sent, in which case there is nothing to fail.
    if (const auto peer = peers.find (id); peer != peers.end())
        peer->second->fail (utf8 ("Сервер отклонил параметры подключения участника"));
}

void Runtime::updateIceServers (const juce::var& list)
{
    iceServers = parseIceServers (list);

    for (const auto& [id, peer] : peers)
        peer->setIceServers (iceServers);
}

void Runtime::collectStats()
{
    for (const auto& [id, peer] : peers)
        peer->requestStats();
}

void Runtime::service()
{
    const auto nowUs = steadyNowUs();
    // Read once per tick, so the cameras and the ensemble act on the same picture.
    const auto local = appearance();

    // The cameras come first, because the ensemble is about to tell the participants that ours is attached.
    for (const auto& [id, peer] : peers)
    {
        if (peer->isUsable())
        {
            peer->checkIceRestart (nowUs);
            peer->serviceCamera (local.picture != nullptr && impl.bridge.isLive());
        }
    }

    ensemble.service (impl.takeCommands(), local, nowUs);

    // In the same tick as our "video-ready", so that the offer waits for nothing but the other side's.
    for (const auto& [id, peer] : peers)
        if (peer->isUsable())
            peer->renegotiateOnceVideoIsAgreed();

    publish();
}

void Runtime::publish()
{
    if (closing)
        return;

    std::vector<PeerStatus> statuses;

    // Plain copies are gathered first, so the summary needs nothing from the peers themselves.
    for (const auto& [id, peer] : peers)
        statuses.push_back (peer->currentStatus());

    impl.snapshots.update (
        [&] (Snapshot& snapshot)
        {
            // The ensemble writes second, so its value stands wherever both set the same field.
            summarisePeers (statuses, snapshot);
            ensemble.describe (snapshot, appearance(), steadyNowUs());
        });
}
} // namespace corvane
