#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <memory>

namespace corvane::server
{
/** The numeric address of a connected socket's other end. */
std::string remoteAddressOf (int socket);

/** One accepted socket, plain or TLS, that it owns. It stands in for httplib's own streams, which let a client send
    a request of any size, as slowly as it likes: here each request has an allowance of bytes and of time. */
class ClientConnection final : public httplib::Stream
{
public:
    /** `tls` is null for plain HTTP. The handshake is part of the first request. */
    ClientConnection (int acceptedSocket, SSL_CTX* tls);
    ~ClientConnection() override;

    /** Waits for another request and renews the allowance. False when none comes, or the last one overdrew it. */
    bool awaitRequest();

    ssize_t read (char* destination, size_t size) override;
    ssize_t write (const char* source, size_t size) override;
    bool is_readable() const override { return ! failed; }
    bool is_writable() const override { return true; }
    void get_remote_ip_and_port (std::string& ip, int&) const override { ip = remoteAddressOf (descriptor); }
    void get_local_ip_and_port (std::string&, int&) const override {}
    socket_t socket() const override { return descriptor; }

private:
    using Clock = std::chrono::steady_clock;

    bool fillBuffer();
    void clearTlsErrors() const;
    bool awaitRetry (ssize_t result, short plainEvent, Clock::time_point deadline) const;
    bool await (short event, Clock::time_point deadline) const;

    const int descriptor;
    std::unique_ptr<SSL, decltype (&SSL_free)> ssl { nullptr, SSL_free };

    std::array<char, 4096> buffer; // httplib reads the head of a request a byte at a time
    std::string_view unread;

    Clock::time_point readDeadline;
    size_t bytesLeft = 0;
    bool failed = false;
};
} // namespace corvane::server
