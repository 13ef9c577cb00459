#include "support/AddressedClient.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

namespace corvane::test
{
namespace
{

sockaddr_in addressOf (const std::string& numeric, int port)
{
    sockaddr_in address { .sin_family = AF_INET, .sin_port = htons ((uint16_t) port) };

    if (inet_pton (AF_INET, numeric.c_str(), &address.sin_addr) != 1)
        throw std::invalid_argument ("not an IPv4 address: " + numeric);

    return address;
}

} // namespace

AddressedClient::AddressedClient (std::string local, std::string server, int port)
    : localAddress (std::move (local)), serverAddress (std::move (server)), serverPort (port)
{
}

platform::Descriptor AddressedClient::connect() const
{
    platform::Descriptor connection (::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto local = addressOf (localAddress, 0), server = addressOf (serverAddress, serverPort);

    if (::bind (connection.get(), reinterpret_cast<const sockaddr*> (&local), sizeof local) != 0
        || ::connect (connection.get(), reinterpret_cast<const sockaddr*> (&server), sizeof server) != 0)
        return {};

    return connection;
}

AddressedClient::Reply AddressedClient::post (const std::string& path, const std::string& body,
                                              std::chrono::milliseconds deadline) const
{
    const auto giveUpAt = std::chrono::steady_clock::now() + deadline;
    const auto connection = connect();

    if (! connection
        || ! sendAll (connection.get(), requestHead (path, body.size()) + "Connection: close\r\n\r\n" + body))
        return {};

    std::string received;

    for (std::array<char, 16384> piece {};;)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds> (giveUpAt - std::chrono::steady_clock::now());
        pollfd watched { connection.get(), POLLIN, 0 };

        if (left.count() <= 0 || ::poll (&watched, 1, (int) left.count()) <= 0)
            return {};

        const auto count = ::recv (connection.get(), piece.data(), piece.size(), 0);

        if (count <= 0)
            break;

        received.append (piece.data(), (size_t) count);
    }

    const auto headEnd = received.find ("\r\n\r\n");

    if (! received.starts_with ("HTTP/1.1 ") || headEnd == std::string::npos)
        return {};

    return { std::stoi (received.substr (9, 3)), received.substr (headEnd + 4) };
}

bool hasHungUp (int socket)
{
    for (std::array<char, 4096> unread {};;)
        if (const auto count = ::recv (socket, unread.data(), unread.size(), MSG_DONTWAIT); count <= 0)
            return count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

bool sendAll (int socket, std::string_view bytes)
{
    while (! bytes.empty())
    {
        const auto sent = ::send (socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);

        if (sent <= 0)
            return false;

        bytes.remove_prefix ((size_t) sent);
    }

    return true;
}

std::string requestHead (const std::string& path, size_t bodyLength)
{
    return "POST " + path + " HTTP/1.1\r\nHost: meet.test\r\nContent-Type: application/json\r\nContent-Length: "
           + std::to_string (bodyLength) + "\r\n";
}

} // namespace corvane::test
