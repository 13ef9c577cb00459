#include "platform/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <strings.h>

namespace corvane::platform
{
namespace
{

using Outcome = HttpResponse::Outcome;

template <typename T, auto release>
using Owned = std::unique_ptr<T, std::integral_constant<decltype (release), release>>;

bool isLoopback (const std::string& url)
{
    const Owned<CURLU, curl_url_cleanup> parsed (curl_url());
    char* text = nullptr;

    if (curl_url_set (parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK
        || curl_url_get (parsed.get(), CURLUPART_HOST, &text, 0) != CURLUE_OK)
        return false;

    const Owned<char, curl_free> host (text);
    in_addr address {};

    return strcasecmp (text, "localhost") == 0 || std::string_view (text) == "[::1]"
           || (inet_pton (AF_INET, text, &address) == 1 && ntohl (address.s_addr) >> 24 == IN_LOOPBACKNET);
}

/** One request on its way. */
class Transfer
{
public:
    explicit Transfer (const HttpRequest& requestToMake) : request (requestToMake)
    {
        for (const auto& header : request.headers)
            addHeader (header.c_str());

        addHeader ("Expect:"); // a large body should not wait a round trip for permission

        set (CURLOPT_URL, request.url.c_str());
        set (CURLOPT_PROTOCOLS_STR, "http,https");
        set (CURLOPT_HTTPHEADER, headers.get());
        set (CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (request.connectTimeout.count()));
        set (CURLOPT_TIMEOUT_MS, static_cast<long> (request.timeout.count()));
        set (CURLOPT_NOSIGNAL, 1L);
        set (CURLOPT_QUICK_EXIT, 1L); // or cancelling would wait for a slow name lookup
        set (CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        set (CURLOPT_WRITEDATA, this);

        if (request.postBody)
        {
            set (CURLOPT_POSTFIELDS, request.postBody->data());
            set (CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t> (request.postBody->size()));
        }

        if (isLoopback (request.url))
            set (CURLOPT_PROXY, "");

        if (const auto* authorities = std::getenv ("SSL_CERT_FILE"); authorities != nullptr && *authorities != 0)
            set (CURLOPT_CAINFO, authorities);
    }

    CURL* handle() const { return easy.get(); }

    /** `result` is empty when the transfer was cancelled. */
    HttpResponse finish (std::optional<CURLcode> result) { return { outcomeOf (result), status(), std::move (body) }; }

private:
    void set (CURLoption option, auto value) { curl_easy_setopt (handle(), option, value); }
    void addHeader (const char* header) { headers.reset (curl_slist_append (headers.release(), header)); }

    int status() const
    {
        long code = 0;
        curl_easy_getinfo (handle(), CURLINFO_RESPONSE_CODE, &code);
        return static_cast<int> (code);
    }

    static size_t onBody (char* data, size_t, size_t size, void* self)
    {
        auto& transfer = *static_cast<Transfer*> (self);
        transfer.receive ({ data, size });
        return transfer.refusal ? CURL_WRITEFUNC_ERROR : size;
    }

    void receive (std::string_view piece)
    {
        receivedBytes += piece.size();

        if (receivedBytes > request.maxBodyBytes)
            refusal = Outcome::tooLarge;
        else if (! request.sink)
            body += piece;
        else if (! request.sink (status(), piece))
            refusal = Outcome::refusedBySink;
    }

    Outcome outcomeOf (std::optional<CURLcode> result) const
    {
        if (! result)
            return Outcome::cancelled;

        if (*result == CURLE_OK)
            return Outcome::completed;

        if (*result == CURLE_OPERATION_TIMEDOUT)
            return Outcome::timedOut;

        return refusal.value_or (status() == 0 ? Outcome::connectFailed : Outcome::readFailed);
    }

    const HttpRequest& request;
    Owned<curl_slist, curl_slist_free_all> headers;
    const Owned<CURL, curl_easy_cleanup> easy { curl_easy_init() };
    std::string body;
    size_t receivedBytes = 0;
    std::optional<Outcome> refusal;
};

CURLM* createMultiHandle()
{
    [[maybe_unused]] static const auto initialised = curl_global_init (CURL_GLOBAL_DEFAULT);
    return curl_multi_init();
}

} // namespace

struct HttpClient::Impl
{
    /** Empty when stopped first. */
    std::optional<CURLcode> runUntilDone (const std::stop_token& stop)
    {
        const std::stop_callback wakeOnStop (stop, [this] { curl_multi_wakeup (multi.get()); });

        while (! stop.stop_requested())
        {
            auto count = 0;

            if (curl_multi_perform (multi.get(), &count) != CURLM_OK)
                return CURLE_FAILED_INIT;

            if (const auto* done = curl_multi_info_read (multi.get(), &count))
                return done->data.result;

            // libcurl shortens the wait to its own next deadline.
            constexpr auto longestWaitMs = 1000;
            curl_multi_poll (multi.get(), nullptr, 0, longestWaitMs, nullptr);
        }

        return std::nullopt;
    }

    const Owned<CURLM, curl_multi_cleanup> multi { createMultiHandle() };
};

HttpClient::HttpClient() : impl (std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

HttpResponse HttpClient::perform (const HttpRequest& request, std::stop_token stop)
{
    Transfer transfer (request);

    if (curl_multi_add_handle (impl->multi.get(), transfer.handle()) != CURLM_OK)
        return {};

    auto response = transfer.finish (impl->runUntilDone (stop));
    curl_multi_remove_handle (impl->multi.get(), transfer.handle());
    return response;
}

} // namespace corvane::platform
