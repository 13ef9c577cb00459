#include "platform/SingleInstance.h"

#include "core/Text.h"
#include "platform/Descriptor.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

/*  The running instance listens on an abstract Unix socket: binding one is atomic, and its name goes with the process
    however that ends, so there is no stale file to clear up. A later start sends one packet and waits for one byte. */

namespace corvane::platform
{
namespace
{
using namespace std::chrono_literals;

constexpr auto messageTimeout = 1000ms;
constexpr auto receiptTimeout = 15000ms;
constexpr auto retryPause = 20ms;
constexpr int maxAttempts = 100;

struct Address
{
    explicit Address (const juce::File& settingsFolder)
    {
        const auto name = "corvane-" + juce::String (geteuid()) + "-"
                          + juce::String::toHexString (settingsFolder.getFullPathName().hashCode64());

        // The leading zero byte makes the name abstract.
        local.sun_family = AF_UNIX;
        name.copyToUTF8 (local.sun_path + 1, sizeof (local.sun_path) - 1);
        length = socklen_t (offsetof (sockaddr_un, sun_path) + 1 + name.getNumBytesAsUTF8());
    }

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*> (&local); }

    sockaddr_un local {};
    socklen_t length = 0;
};

Descriptor openSocket()
{
    return Descriptor (socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

/** Anyone may bind or connect to an abstract name, and a link holds a meeting's key. */
bool isSameUser (const Descriptor& connection)
{
    ucred peer {};
    socklen_t size = sizeof (peer);
    return getsockopt (connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

bool waitForInput (const Descriptor& connection, std::chrono::milliseconds timeout)
{
    pollfd watched { connection.get(), POLLIN, 0 };
    return TEMP_FAILURE_RETRY (poll (&watched, 1, int (timeout.count()))) > 0;
}

/** Every packet ends in a zero byte, because an empty one reads like a closed connection. */
bool sendPacket (const Descriptor& connection, const juce::String& text)
{
    return send (connection.get(), text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, MSG_NOSIGNAL) > 0;
}

std::optional<juce::String> receivePacket (const Descriptor& connection)
{
    std::vector<char> bytes (SingleInstance::maxMessageBytes + 1);
    const auto size = recv (connection.get(), bytes.data(), bytes.size(), MSG_DONTWAIT);

    if (size <= 0)
        return std::nullopt;

    return decodeUtf8 ({ bytes.data(), std::size_t (size) - 1 }).value_or (juce::String());
}

enum class HandOver
{
    delivered,
    nobodyThere,
    stranger
};

HandOver handOver (const Address& address, const juce::String& message)
{
    const auto connection = openSocket();

    if (connect (connection.get(), address.get(), address.length) != 0)
        return HandOver::nobodyThere;

    if (! isSameUser (connection))
        return HandOver::stranger;

    if (! sendPacket (connection, message.getNumBytesAsUTF8() <= SingleInstance::maxMessageBytes ? message : ""))
        return HandOver::nobodyThere;

    // An instance that is only busy finds the message later; one that quits closes the connection without a receipt.
    if (! waitForInput (connection, receiptTimeout))
        return HandOver::delivered;

    return receivePacket (connection) ? HandOver::delivered : HandOver::nobodyThere;
}

class Listener final : public SingleInstance
{
public:
    Listener (Descriptor listeningSocket, MessageHandler handler)
        : listening (std::move (listeningSocket)), onMessage (std::move (handler))
    {
        juce::LinuxEventLoop::registerFdCallback (listening.get(), [this] (int) { serveNext(); });
    }

    ~Listener() override { juce::LinuxEventLoop::unregisterFdCallback (listening.get()); }

private:
    void serveNext()
    {
        const Descriptor connection (accept4 (listening.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));

        if (! connection || ! isSameUser (connection) || ! waitForInput (connection, messageTimeout))
            return;

        if (const auto message = receivePacket (connection))
        {
            sendPacket (connection, {});
            onMessage (*message);
        }
    }

    const Descriptor listening;
    const MessageHandler onMessage;
};
} // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim (const juce::File& settingsFolder, const juce::String& message,
                                                       MessageHandler onMessage)
{
    const Address address (settingsFolder);

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        auto candidate = openSocket();

        if (bind (candidate.get(), address.get(), address.length) == 0 && listen (candidate.get(), SOMAXCONN) == 0)
            return std::make_unique<Listener> (std::move (candidate), std::move (onMessage));

        if (errno != EADDRINUSE)
            break;

        const auto outcome = handOver (address, message);

        if (outcome == HandOver::delivered)
            return nullptr;

        if (outcome == HandOver::stranger)
            break;

        std::this_thread::sleep_for (retryPause);
    }

    return std::make_unique<SingleInstance>();
}

} // namespace corvane::platform
