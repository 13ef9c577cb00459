#pragma once

#include <api/peer_connection_interface.h>
#include <juce_core/juce_core.h>

namespace corvane
{
using IceServers = webrtc::PeerConnectionInterface::IceServers;

/** Reads the meeting server's "iceServers" array: at most 16 servers of at most 16 URLs each.
    Anything else gives an empty list. The URLs are left for libwebrtc to check. */
IceServers parseIceServers (const juce::var& list);

/** True when the list is valid and offers TURN over both UDP and TCP, so that one can stand by for the other. */
bool hasUdpAndTcpTurn (const IceServers& servers);
} // namespace corvane
