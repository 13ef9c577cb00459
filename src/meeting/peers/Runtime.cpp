#include "meeting/peers/Runtime.h"

#include "core/Json.h"
#include "core/Text.h"
#include "meeting/peers/Peer.h"

namespace corvane
{
namespace
{
using Runtime = MeetingSession::Impl::Runtime;

constexpr std::size_t maxPeers = MeetingSession::maxParticipants - 1;

std::string readHostParticipant (const juce::var& admission, bool isHost)
{
    const auto named = admission["hostParticipant"].toString();
    const auto credible = isMeetingIdentifier (named) && (! isHost || named == admission["participant"].toString());
    return credible ? named.toStdString() : std::string();
}
} // namespace

Runtime::Runtime (Impl& owner, const juce::var& admission)
    : impl (owner),
      participantId (admission["participant"].toString().toStdString()),
      hostParticipantId (readHostParticipant (admission, impl.settings.isHost)),
      media (impl.bridge, isLoopbackServerUrl (impl.settings.invite.server)),
      iceServers (parseIceServers (admission["iceServers"]))
{
    if (impl.settings.isHost)
    {
        correlationId = juce::Uuid().toString();
        impl.diagnostics.report (DiagnosticLog::Event::connection,
                                 makeJsonObject ({ { "correlation", correlationId } }));
    }

    cameraFeeder.emplace (media.cameraSource, [this] { return pictureToSend(); });
}

Runtime::~Runtime()
{
    cameraFeeder.reset();

    call (
        [this]
        {
            closing = true;

            for (const auto& [id, peer] : peers)
                peer->close();

            peers.clear();
        });
}

std::shared_ptr<const VideoPicture> Runtime::pictureToSend() const
{
    return impl.bridge.isLive() ? impl.cameraFrame.load() : nullptr;
}

std::shared_ptr<Runtime::Peer> Runtime::addPeer (const std::string& id)
{
    if (const auto known = peers.find (id); known != peers.end())
        return known->second;

    if (peers.size() >= maxPeers || ! isMeetingIdentifier (id))
        return nullptr;

    const auto peer = peers[id] = std::make_shared<Peer> (*this, id, ++peerGeneration);
    peer->createConnection();
    publish();
    return peer;
}

void Runtime::removePeer (const std::string& id)
{
    if (const auto removed = peers.extract (id))
        removed.mapped()->close();

    participantLost (id);
}

void Runtime::participantLost (const std::string&)
{
    publish();
}

void Runtime::handleEvent (const juce::var& event)
{
    const auto id = event["peer"].toString().toStdString();
    const auto type = event["type"].toString();

    if (type == "peer-left")
        return removePeer (id);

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
    if (const auto peer = peers.find (id); peer != peers.end())
        peer->second->fail (utf8 ("Сервер отклонил параметры подключения участника"));
}

void Runtime::updateIceServers (const juce::var& list)
{
    iceServers = parseIceServers (list);

    for (const auto& [id, peer] : peers)
        peer->setIceServers (iceServers);
}

void Runtime::collectStats() {}

void Runtime::publish()
{
    if (closing)
        return;

    std::vector<PeerStatus> statuses;

    for (const auto& [id, peer] : peers)
        statuses.push_back (peer->currentStatus());

    impl.snapshots.update ([&] (Snapshot& snapshot) { summarisePeers (statuses, snapshot); });
}
} // namespace corvane
