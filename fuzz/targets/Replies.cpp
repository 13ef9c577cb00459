// What a meeting server can say. Each line is a reply, read as an admission, a poll and an ICE refresh at once.

#include "Client.h"
#include "JsonMutator.h"

using namespace corvane;
using namespace corvane::fuzz;

namespace
{

void believe (Client& client, const juce::var& reply)
{
    auto& impl = client.impl;
    auto& runtime = *client.runtime;

    toJson (Credentials (reply).with ({}));
    runtime.makeEnsembleSetup (reply);
    runtime.call ([&] { runtime.updateIceServers (reply["iceServers"]); });

    if (const auto* peers = reply["peers"].getArray())
        for (const auto& id : *peers)
            runtime.call ([&] { runtime.addPeer (id.toString().toStdString()); });

    MeetingAudioBridge unused;
    MeetingLease lease (unused, steadyNowNs(), reply["leaseMs"], [] {});
    SignallingLoop (impl.signalling, lease, impl.snapshots, Credentials (reply),
                    { .handleEvent = [&] (const juce::var& event) { client.handleEvent (event); } })
        .handlePollReply ({ HttpStatus::ok, reply });

    // The servers are put to use only once there is a local description.
    while (client.isBusy())
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}

} // namespace

int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Client client ('m');
    constexpr auto maxDepth = 16;

    for (const auto line : split (asText (data, size), '\n'))
        if (juce::var reply; parseJsonBytes (line, reply, maxDepth))
            believe (client, reply);

    client.dropPeers();
    return 0;
}
