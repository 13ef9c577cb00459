/*
 * Checks three pieces of peer reporting on hand-made values, without connections or threads: how
 * the peers' states fold into one snapshot, which ICE servers are accepted from JSON, and how the
 * level of received sound is held and decays.
 */
#include "core/Json.h"
#include "core/Text.h"
#include "meeting/peers/IceServers.h"
#include "meeting/peers/PeerStatus.h"
#include "meeting/peers/ReceivedLevel.h"

#include <gmock/gmock.h>

namespace corvane
{
namespace
{

using enum PeerStatus::ConnectionState;

MeetingSession::Snapshot summarise (const std::vector<PeerStatus>& peers)
{
    MeetingSession::Snapshot snapshot;
    summarisePeers (peers, snapshot);
    return snapshot;
}

TEST (PeerStatus, TheWorstPeerSetsTheStageButAnySoundKeepsTheStatusCalm)
{
    const PeerStatus fresh, connected { .connectionState = kConnected, .connected = true },
        interrupted { .connectionState = kDisconnected },
        noRoute { .iceState = PeerStatus::IceState::kIceConnectionFailed };

    // For the stage, failure outranks interruption, which outranks connected, which outranks still
    // connecting. The status differs in one point: a connected peer hides another's interruption,
    // as in the fourth case, but not a failure, as in the last.
    const struct
    {
        std::vector<PeerStatus> peers;
        const char *stage, *status;
    } cases[] = {
        { {}, "Ожидание участника", "Встреча открыта. Ожидание участника…" },
        { { fresh }, "Установка медиасвязи", "Устанавливается медиасвязь…" },
        { { fresh, connected }, "Медиасвязь установлена", "Музыкальный канал подключён" },
        { { interrupted, connected }, "Медиасвязь прервана", "Музыкальный канал подключён" },
        { { fresh, interrupted }, "Медиасвязь прервана", "Медиасвязь прервана. Ожидается восстановление…" },
        { { connected, interrupted, noRoute }, "Ошибка отдельного медиаканала", "Ошибка подключения участника." }
    };

    for (const auto& [peers, stage, status] : cases)
    {
        EXPECT_EQ (summarise (peers).stage, utf8 (stage));
        EXPECT_THAT (summarise (peers).status.toStdString(), testing::StartsWith (status));
    }
}

TEST (PeerStatus, FoldsThePeersIntoTotalsAndDetailLines)
{
    const PeerStatus relayed { .connected = true,
                               .relayRoute = true,
                               .routeLabel = describeRoute (true, "tls"),
                               .rttMs = 80.0,
                               .reception = { .available = true,
                                              .timeStretchAvailable = true,
                                              .packetsReceived = 5,
                                              .sampledAtUs = 900,
                                              .jitterMs = 1.0 } };
    const PeerStatus troubled { .hasLocalDescription = true,
                                .localCandidates = 4,
                                .relayCandidates = 3,
                                .receivedCandidates = 2,
                                .waitingCandidates = 1,
                                .lastIceError = 486,
                                .iceRestarts = 1,
                                .failure = "why",
                                .rttMs = 20.0,
                                .reception = { .available = true, .packetsReceived = 7, .jitterMs = 3.0 } };

    // Packets add up, 5 + 7 = 12, while times take the worst value: the jitter of 3.0 comes from
    // the peer that is not connected. Time stretching is reported as available here just if both
    // peers have it.
    const auto total = summarise ({ relayed, troubled });
    EXPECT_EQ (std::tie (total.connectedPeers, total.relayed, total.route, total.rttMs),
               std::tuple (1, true, "TURN / TLS", 80.0));
    EXPECT_EQ (std::tie (total.packetsReceived, total.receptionSampledUs, total.jitterMs), std::tuple (12u, 900, 3.0));
    EXPECT_TRUE (total.receptionAvailable);
    EXPECT_FALSE (total.stretchAvailable);
    EXPECT_FALSE (summarise ({}).receptionAvailable);

    // Drops the first peer's line and leaves the second, which shows the counters and the
    // explanation of error 486.
    EXPECT_EQ (
        total.peerDetails.fromFirstOccurrenceOf ("\n", false, false),
        utf8 ("Участник 2: WebRTC=new; ICE=new; gathering=new; signaling=closed; localSDP=1; localRenomination=0; "
              "remoteSDP=0; remoteReady=0; candidates(local/relay/received/pending)=4/3/2/1; lastICEError=486 "
              "(исчерпана квота ресурсов TURN); маршрут ещё не выбран; ICE restarts=1; why"));
}

juce::var iceServer (const juce::StringArray& urls)
{
    return makeJsonObject ({ { "urls", urls }, { "username", "user" }, { "credential", "password" } });
}

TEST (IceServers, AreBoundedInNumberAndLength)
{
    const juce::String longest (std::string (1023, 'x'));
    // Two entries are dropped: one whose sole URL has 1024 characters, and one that is not an
    // object. They take up no place: the entry with 1023 characters and 15 of the 16 that follow
    // make the full 16. Each of those offers 20 URLs and keeps 16.
    juce::Array<juce::var> list { iceServer ({ longest + "x" }), "stun:loose", iceServer ({ longest }) };
    list.insertMultiple (
        -1, iceServer (juce::StringArray::fromTokens (juce::String::repeatedString ("stun:a ", 20), false)), 16);

    const auto servers = parseIceServers (list);
    ASSERT_EQ (servers.size(), 16u);
    EXPECT_THAT (servers[0].urls, testing::ElementsAre (longest.toStdString()));
    EXPECT_EQ (servers[1].urls.size(), 16u);
    EXPECT_TRUE (parseIceServers (iceServer ({ "stun:a" })).empty());
}

TEST (IceServers, StandbyNeedsTurnOverBothUdpAndTcp)
{
    const auto hasBoth = [] (const juce::StringArray& urls)
    { return hasUdpAndTcpTurn (parseIceServers (juce::Array<juce::var> { iceServer (urls) })); };

    // A turn URL without a transport counts as UDP. A turns URL does not count as the TCP one, and
    // a single unusable URL spoils an otherwise sufficient list.
    EXPECT_TRUE (hasBoth ({ "turn:a", "turn:b?transport=tcp" }));
    EXPECT_FALSE (hasBoth ({ "stun:a", "turn:a?transport=tcp" }));
    EXPECT_FALSE (hasBoth ({ "turn:a", "turns:a" }));
    EXPECT_FALSE (hasBoth ({ "turn:a", "turn:a?transport=tcp", "nonsense" }));
}

TEST (ReceivedLevel, HoldsAPeakAndLetsItDecay)
{
    ReceivedLevel level;
    std::vector<std::int16_t> block (2000);
    // The last sample of 480 stereo frames, so the peak is found only if both channels are read to
    // the end. Its magnitude, 32768, does not fit in 16 bits.
    block[959] = -32768;
    level.OnData (block.data(), 16, 48000, 2, 480);
    EXPECT_EQ (level.audioLevel, 1.0f);

    level.OnData (block.data() + 1000, 16, 48000, 2, 480);
    // The silent block before this one takes the level from 1.0 to 0.9. This block of 1000 frames
    // contains the peak again, yet the level stays at 0.9: a block of that size is ignored and
    // does not even cause decay.
    level.OnData (block.data(), 16, 48000, 2, 1000);
    EXPECT_EQ (level.audioLevel, 0.9f);
}

} // namespace
} // namespace corvane
