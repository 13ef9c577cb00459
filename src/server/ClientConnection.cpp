#include "server/ClientConnection.h"

#include "server/RequestBody.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::server
{
namespace
{
using namespace std::chrono_literals;

// For a whole request to arrive, counted from when the server begins to wait for it, and for a reply to leave.
// A client gives up four seconds after it began, and a poll is held for up to one of them: a request that takes
// longer could only be answered too late, and a connection that dribbles it would hold its slot for nothing.
constexpr auto requestTime = 3s;
constexpr auto maxLinger = 1s;

constexpr size_t maxRequestBytes = RequestBody::maxBytes + 16 * 1024;
} // namespace

std::string remoteAddressOf (int socket)
{
    sockaddr_storage peer {};
    socklen_t size = sizeof peer;
    auto* generic = reinterpret_cast<sockaddr*> (&peer);
    std::array<char, NI_MAXHOST> text {};

    if (::getpeername (socket, generic, &size) != 0
        || ::getnameinfo (generic, size, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) != 0)
        return "unknown";

    return text.data();
}

ClientConnection::ClientConnection (int acceptedSocket, SSL_CTX* tls) : descriptor (acceptedSocket)
{
    failed = ::fcntl (descriptor, F_SETFL, O_NONBLOCK) != 0;

    if (tls == nullptr)
        return;

    ssl.reset (SSL_new (tls));

    if (ssl != nullptr && SSL_set_fd (ssl.get(), descriptor) == 1)
        SSL_set_accept_state (ssl.get());
    else
        failed = true;
}

ClientConnection::~ClientConnection()
{
    if (ssl != nullptr && SSL_is_init_finished (ssl.get()))
        SSL_shutdown (ssl.get());

    // Closing over unread input resets the connection, and the client would lose the refusal it was just sent.
    ::shutdown (descriptor, SHUT_WR);
    const auto deadline = Clock::now() + maxLinger;

    while (await (POLLIN, deadline))
        if (::recv (descriptor, buffer.data(), buffer.size(), 0) <= 0)
            break;

    ::close (descriptor);
}

bool ClientConnection::awaitRequest()
{
    readDeadline = Clock::now() + requestTime;
    bytesLeft = maxRequestBytes;
    return ! failed && fillBuffer();
}

ssize_t ClientConnection::read (char* destination, size_t size)
{
    failed = failed || bytesLeft == 0 || ! fillBuffer();

    if (failed)
        return -1;

    const auto count = unread.copy (destination, std::min (size, bytesLeft));
    unread.remove_prefix (count);
    bytesLeft -= count;
    return (ssize_t) count;
}

ssize_t ClientConnection::write (const char* source, size_t size)
{
    const auto deadline = Clock::now() + requestTime;

    for (std::string_view rest (source, size); ! rest.empty();)
    {
        clearTlsErrors();
        const auto count = ssl != nullptr ? SSL_write (ssl.get(), rest.data(), (int) rest.size())
                                          : ::send (descriptor, rest.data(), rest.size(), MSG_NOSIGNAL);

        if (count > 0)
        {
            rest.remove_prefix ((size_t) count);
        }
        else if (! awaitRetry (count, POLLOUT, deadline))
        {
            failed = true;
            return -1;
        }
    }

    return (ssize_t) size;
}

bool ClientConnection::fillBuffer()
{
    while (unread.empty())
    {
        clearTlsErrors();
        const auto count = ssl != nullptr ? SSL_read (ssl.get(), buffer.data(), (int) buffer.size())
                                          : ::recv (descriptor, buffer.data(), buffer.size(), 0);

        if (count > 0)
            unread = { buffer.data(), (size_t) count };
        else if (! awaitRetry (count, POLLIN, readDeadline))
            return false;
    }

    return true;
}

/** SSL_get_error reads the thread's queue of errors, which a plain connection's thread need not even have. */
void ClientConnection::clearTlsErrors() const
{
    if (ssl != nullptr)
        ERR_clear_error();
}

/** After a read or write that moved nothing: true once it is worth trying again. */
bool ClientConnection::awaitRetry (ssize_t result, short plainEvent, Clock::time_point deadline) const
{
    if (ssl == nullptr)
        return result < 0 && errno == EAGAIN && await (plainEvent, deadline);

    switch (SSL_get_error (ssl.get(), (int) result))
    {
        case SSL_ERROR_WANT_READ: return await (POLLIN, deadline);
        case SSL_ERROR_WANT_WRITE: return await (POLLOUT, deadline);
        default: return false;
    }
}

bool ClientConnection::await (short event, Clock::time_point deadline) const
{
    for (;;)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now());
        pollfd watched { descriptor, event, 0 };
        const auto ready = left > 0ms ? ::poll (&watched, 1, (int) left.count()) : 0;

        // A signal that the process handles is no reason to give up on a client.
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}
} // namespace corvane::server
