#include "meeting/peers/IceServers.h"

#include <pc/ice_server_parsing.h>

#include <set>

namespace corvane
{
namespace
{
constexpr std::size_t maxServers = 16;
constexpr std::size_t maxUrlsPerServer = 16;
constexpr int maxUrlLength = 1023;

IceServers::value_type parseIceServer (const juce::var& description)
{
    IceServers::value_type server;
    server.username = description["username"].toString().toStdString();
    server.password = description["credential"].toString().toStdString();

    if (const auto* urls = description["urls"].getArray())
        for (const auto& url : *urls)
            if (server.urls.size() < maxUrlsPerServer && url.toString().length() <= maxUrlLength)
                server.urls.push_back (url.toString().toStdString());

    return server;
}
} // namespace

IceServers parseIceServers (const juce::var& list)
{
    IceServers servers;

    if (const auto* descriptions = list.getArray())
        for (const auto& description : *descriptions)
            if (auto server = parseIceServer (description); servers.size() < maxServers && ! server.urls.empty())
                servers.push_back (std::move (server));

    return servers;
}

bool hasUdpAndTcpTurn (const IceServers& servers)
{
    cricket::ServerAddresses stunServers;
    std::vector<cricket::RelayServerConfig> turnServers;

    if (! webrtc::ParseIceServersOrError (servers, &stunServers, &turnServers).ok())
        return false;

    std::set<cricket::ProtocolType> protocols;

    for (const auto& server : turnServers)
        for (const auto& port : server.ports)
            protocols.insert (port.proto);

    return protocols.contains (cricket::PROTO_UDP) && protocols.contains (cricket::PROTO_TCP);
}
} // namespace corvane
