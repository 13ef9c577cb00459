/*
 * Condenses the status of all peers into the one snapshot that the user sees. `summarisePeers`
 * first combines the connections, then the audio reception, and last picks the stage and status
 * texts. Counters are added up, while delays take the worst peer, so a single bad connection stays
 * visible. The code works on plain values and does not touch the connections themselves.
 */
#include "meeting/peers/PeerStatus.h"

#include "core/Text.h"

#include <algorithm>

namespace corvane
{
namespace
{
using Snapshot = MeetingSession::Snapshot;

constexpr int turnQuotaReached = 486;

bool isBroken (const PeerStatus& peer)
{
    // Any one of the three signs is enough. A merely disconnected peer is not among them, because
    // it may still recover.
    return peer.failure.isNotEmpty() || peer.connectionState == PeerStatus::ConnectionState::kFailed
           || peer.iceState == PeerStatus::IceState::kIceConnectionFailed;
}

bool isInterrupted (const PeerStatus& peer)
{
    return peer.connectionState == PeerStatus::ConnectionState::kDisconnected;
}

juce::String detailLine (const PeerStatus& peer, int position)
{
    auto line = utf8 ("Участник ");

    // With four local candidates, one of them a relay, three received and none waiting, the group
    // reads 4/1/3/0.
    line << position << ": WebRTC=" << stateName (peer.connectionState) << "; ICE=" << stateName (peer.iceState)
         << "; gathering=" << stateName (peer.gatheringState) << "; signaling=" << stateName (peer.signalingState)
         << "; localSDP=" << int (peer.hasLocalDescription) << "; localRenomination=" << int (peer.localRenomination)
         << "; remoteSDP=" << int (peer.hasRemoteDescription) << "; remoteReady=" << int (peer.remoteReady)
         << "; candidates(local/relay/received/pending)=" << peer.localCandidates << "/" << peer.relayCandidates << "/"
         << peer.receivedCandidates << "/" << peer.waitingCandidates << "; lastICEError=" << peer.lastIceError;

    if (peer.lastIceError == turnQuotaReached)
        line << utf8 (" (исчерпана квота ресурсов TURN)");

    line << "; " << (peer.routeLabel.isEmpty() ? utf8 ("маршрут ещё не выбран") : peer.routeLabel);

    if (peer.iceRestarts > 0)
        line << "; ICE restarts=" << peer.iceRestarts;

    if (peer.failure.isNotEmpty())
        line << "; " << peer.failure;

    return line;
}

void summariseConnections (std::span<const PeerStatus> peers, Snapshot& snapshot)
{
    juce::StringArray details;
    juce::Array<juce::var> stats;
    // The loop takes the maximum with the snapshot's own value, so a figure left from an earlier
    // update would never fall. Peers at 20 and 85 ms give 85.
    snapshot.rttMs = 0.0;

    for (const auto& peer : peers)
    {
        // The number is the place in the list, counted from 1, so it can change when another
        // participant leaves.
        details.add (detailLine (peer, details.size() + 1));
        stats.add (peer.stats);
        snapshot.rttMs = std::max (snapshot.rttMs, peer.rttMs);

        // The last peer with a route decides. If none has one, the snapshot keeps the route it
        // already held.
        if (peer.routeLabel.isNotEmpty())
            snapshot.route = peer.routeLabel;
    }

    snapshot.peerCount = std::uint32_t (peers.size());
    snapshot.connectedPeers = std::int32_t (std::ranges::count_if (peers, &PeerStatus::connected));
    snapshot.relayed = std::ranges::any_of (peers, &PeerStatus::relayRoute);
    snapshot.peerDetails = details.joinIntoString ("\n");
    snapshot.peerStats = stats;
}

void summariseReception (std::span<const PeerStatus> peers, Snapshot& snapshot)
{
    // Both flags begin as true only when there are peers, and one peer without the data turns them
    // false for all. An empty meeting thus reports nothing as available.
    MeetingSession::AudioReception total { .available = ! peers.empty(), .timeStretchAvailable = ! peers.empty() };

    for (const auto& peer : peers)
    {
        const auto& reception = peer.reception;
        total.available &= reception.available;
        total.timeStretchAvailable &= reception.timeStretchAvailable;
        total.packetsReceived += reception.packetsReceived;
        total.concealedSamples += reception.concealedSamples;
        total.insertedSamples += reception.insertedSamples;
        total.removedSamples += reception.removedSamples;
        total.packetsLost += reception.packetsLost;
        total.jitterMs = std::max (total.jitterMs, reception.jitterMs);

        // The oldest sample counts, so the totals don't look fresher than their stalest part. Zero
        // means no sample and is passed over: times of 0, 900 and 700 give 700.
        if (reception.sampledAtUs != 0 && (total.sampledAtUs == 0 || reception.sampledAtUs < total.sampledAtUs))
            total.sampledAtUs = reception.sampledAtUs;
    }

    snapshot.receptionAvailable = total.available;
    snapshot.stretchAvailable = total.timeStretchAvailable;
    snapshot.packetsReceived = std::uint64_t (total.packetsReceived);
    snapshot.concealedSamples = std::uint64_t (total.concealedSamples);
    snapshot.insertedSamples = std::uint64_t (total.insertedSamples);
    snapshot.removedSamples = std::uint64_t (total.removedSamples);
    snapshot.packetsLost = total.packetsLost;
    snapshot.receptionSampledUs = total.sampledAtUs;
    snapshot.jitterMs = total.jitterMs;
}

struct StatusTexts
{
    const char* stage;
    const char* status;
};

StatusTexts statusTexts (std::span<const PeerStatus> peers)
{
    constexpr auto soundFlows = "Музыкальный канал подключён";
    const auto anyConnected = std::ranges::any_of (peers, &PeerStatus::connected);

    if (peers.empty())
        return { "Ожидание участника", "Встреча открыта. Ожидание участника…" };

    // The order of the cases is their priority. With one peer failed and another connected, the
    // error is shown, not the working sound.
    if (std::ranges::any_of (peers, isBroken))
        return { "Ошибка отдельного медиаканала",
                 "Ошибка подключения участника. Остальные соединения сохранены; откройте диагностику." };

    if (std::ranges::any_of (peers, isInterrupted))
        return { "Медиасвязь прервана", anyConnected ? soundFlows : "Медиасвязь прервана. Ожидается восстановление…" };

    if (anyConnected)
        return { "Медиасвязь установлена", soundFlows };

    return { "Установка медиасвязи", "Устанавливается медиасвязь…" };
}
} // namespace

void PeerStatus::forgetConnection()
{
    // `iceRestarts` is not cleared, so the detail line goes on showing the restarts made so far.
    connected = relayRoute = remoteReady = false;
    localCandidates = relayCandidates = receivedCandidates = lastIceError = 0;
    rttMs = 0.0;
    reception = {};
    stats = juce::var();
}

juce::String describeRoute (bool relayed, const std::string& transport)
{
    if (! relayed)
        return "Direct";

    // A relay reached by "tls" becomes "TURN / TLS"; an empty or other protocol gives plain
    // "TURN". `OnIceSelectedCandidatePairChanged` compares these labels, so they must come from
    // here.
    if (transport == "udp" || transport == "tcp" || transport == "tls")
        return "TURN / " + juce::String (transport).toUpperCase();

    return "TURN";
}

void summarisePeers (std::span<const PeerStatus> peers, Snapshot& snapshot)
{
    summariseConnections (peers, snapshot);
    summariseReception (peers, snapshot);

    const auto texts = statusTexts (peers);
    snapshot.stage = utf8 (texts.stage);
    snapshot.status = utf8 (texts.status);
}
} // namespace corvane
