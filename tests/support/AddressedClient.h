#pragma once

#include "platform/Descriptor.h"

#include <chrono>
#include <string>

namespace corvane::test
{

/** Plain HTTP/1.1 to a server in the private network, every connection leaving from one local address of its own,
    so that a test can be many clients at once. */
class AddressedClient
{
public:
    AddressedClient (std::string localAddress, std::string serverAddress, int serverPort);

    const std::string& address() const { return localAddress; }

    /** A new connection, not yet used; an invalid descriptor when none could be made. */
    platform::Descriptor connect() const;

    struct Reply
    {
        int status = 0; ///< 0 when no whole reply came in time
        std::string body;
    };

    /** Posts a JSON body on a connection of its own, and waits for the reply until the deadline. */
    Reply post (const std::string& path, const std::string& body,
                std::chrono::milliseconds deadline = std::chrono::seconds (4)) const;

private:
    const std::string localAddress, serverAddress;
    const int serverPort;
};

/** True once the other end has closed or reset the connection. Never waits, and drops whatever else has come. */
bool hasHungUp (int socket);

/** False once the other end has hung up. */
bool sendAll (int socket, std::string_view bytes);

/** The beginning of a POST whose body has this length, with every header but the last line. */
std::string requestHead (const std::string& path, size_t bodyLength);

} // namespace corvane::test
