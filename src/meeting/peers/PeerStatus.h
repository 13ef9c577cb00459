#pragma once

#include "meeting/MeetingSession.h"

#include <api/peer_connection_interface.h>

#include <span>

namespace corvane
{
/** What is known about the connection to one participant: a plain value, from which the user's texts are made. */
struct PeerStatus
{
    using ConnectionState = webrtc::PeerConnectionInterface::PeerConnectionState;
    using IceState = webrtc::PeerConnectionInterface::IceConnectionState;
    using GatheringState = webrtc::PeerConnectionInterface::IceGatheringState;
    using SignalingState = webrtc::PeerConnectionInterface::SignalingState;

    /** Clears what only an open connection can have. The states, the route and the failure stay, as its history. */
    void forgetConnection();

    ConnectionState connectionState = ConnectionState::kNew;
    IceState iceState = IceState::kIceConnectionNew;
    GatheringState gatheringState = GatheringState::kIceGatheringNew;
    SignalingState signalingState = SignalingState::kClosed;

    bool connected = false;
    bool relayRoute = false; ///< either end of the selected pair is a TURN relay
    bool hasLocalDescription = false;
    bool hasRemoteDescription = false;
    bool remoteReady = false; ///< the remote description is applied, so candidates need not wait
    bool localRenomination = false;

    int localCandidates = 0;
    int relayCandidates = 0; ///< of the local ones
    int receivedCandidates = 0;
    int waitingCandidates = 0;
    int lastIceError = 0;
    int iceRestarts = 0;

    juce::String routeLabel; ///< empty until a pair is selected
    juce::String failure;    ///< why this side gave the peer up; empty while it has not

    // From the latest statistics report.
    double rttMs = 0.0;
    MeetingSession::AudioReception reception;
    juce::var stats;
};

/** "Direct", or "TURN" with the protocol by which this side reaches its relay. */
juce::String describeRoute (bool relayed, const std::string& transport);

/** Writes the snapshot's counts, route, reception totals, detail lines, stage and status. */
void summarisePeers (std::span<const PeerStatus> peers, MeetingSession::Snapshot& snapshot);

/** The W3C name of any of the four states. */
template <typename State>
juce::String stateName (State state)
{
    return std::string (webrtc::PeerConnectionInterface::AsString (state));
}
} // namespace corvane
