#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform
{

struct HttpRequest
{
    std::string url;
    std::vector<std::string> headers;    ///< each as "Name: value"
    std::optional<std::string> postBody; ///< with one it is a POST, without a GET

    std::chrono::milliseconds connectTimeout { 10'000 };
    std::chrono::milliseconds timeout { 30'000 }; ///< for the whole exchange, however steadily the reply drips
    size_t maxBodyBytes = 1 << 20;

    /** When set, gets the reply's status and its body piece by piece, in place of HttpResponse::body.
        Returning false ends the request. */
    std::function<bool (int status, std::string_view piece)> sink;
};

struct HttpResponse
{
    enum class Outcome
    {
        completed, ///< a whole reply arrived, with whatever status
        cancelled,
        timedOut,
        connectFailed, ///< no reply began: bad address, no route, untrusted certificate
        readFailed,    ///< the reply broke off
        tooLarge,
        refusedBySink
    };

    Outcome outcome = Outcome::connectFailed;
    int status = 0; ///< 0 when no reply began
    std::string body;
};

/** Makes HTTP and HTTPS requests one at a time, keeping the connection between them.

    It follows no redirect and never sends a loopback request through a proxy. It verifies certificates against the
    system's authorities, or against the file that the environment variable SSL_CERT_FILE names. */
class HttpClient
{
public:
    HttpClient();
    ~HttpClient();

    /** Blocks until the request is over. A stop request, from any thread, ends it at once. */
    HttpResponse perform (const HttpRequest&, std::stop_token = {});

private:
    struct Impl;
    const std::unique_ptr<Impl> impl;
};

} // namespace corvane::platform
