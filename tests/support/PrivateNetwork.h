#pragma once

#include <string>
#include <vector>

namespace corvane::test
{

/** Moves this process, for good, into a network namespace that has only loopback, so that peer connections can reach
    nothing real. Threads that already run stay behind, so call it before the first one starts. A user other than root
    also gets a user namespace. False where the system allows neither. */
bool enterPrivateNetwork();

/** Drops the packets that match an nftables expression, such as "udp dport 3478", for its lifetime.
    Only inside the private network; throws elsewhere. */
class PacketFilter
{
public:
    explicit PacketFilter (const std::string& match);
    ~PacketFilter();

private:
    const std::string table;
};

/** An ordinary network interface with these IPv4 addresses, in one /24, for its lifetime.
    Only inside the private network; throws elsewhere. */
class NetworkInterface
{
public:
    explicit NetworkInterface (const std::string& address) : NetworkInterface (std::vector { address }) {}
    explicit NetworkInterface (const std::vector<std::string>& addresses);
    ~NetworkInterface();
};

} // namespace corvane::test
