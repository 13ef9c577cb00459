/*
 * Runs the HTTP client against a local web server and checks the outcome it reports for success,
 * limits, cancellation and bad certificates. Most tests share the routes of addRoutes(); the
 * cancellation test brings its own, because its handler takes part in the timing. Proxy and
 * trusted certificates are set through environment variables that last for a scope.
 */
#include "platform/HttpClient.h"
#include "support/Certificate.h"
#include "support/LocalWebServer.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

namespace corvane::test
{

using platform::HttpClient;
using Outcome = platform::HttpResponse::Outcome;

namespace
{

void addRoutes (httplib::Server& server)
{
    server.Post ("/echo", [] (const auto& request, auto& reply)
                 { reply.set_content (request.get_header_value ("X-Test") + request.body, "text/plain"); });
    server.Get ("/moved", [] (const auto&, auto& reply) { reply.set_redirect ("/large"); });
    server.Get ("/large",
                [] (const auto&, auto& reply) { reply.set_content (std::string (100'000, 'x'), "text/plain"); });
    server.Get ("/drip",
                [] (const auto&, auto& reply)
                {
                    // One byte every 10 ms would take close to three hours. Data keeps arriving,
                    // so only a limit on the whole request can end it in time.
                    reply.set_content_provider (1'000'000, "text/plain",
                                                [] (size_t, size_t, httplib::DataSink& sink)
                                                {
                                                    std::this_thread::sleep_for (10ms);
                                                    return sink.write ("x", 1);
                                                });
                });
}

} // namespace

TEST (HttpClient, PostsToLoopbackPastTheProxyAndFollowsNoRedirect)
{
    // A request sent through this proxy would fail, so an echo proves that loopback addresses go
    // past it.
    const ScopedVariable proxy ("http_proxy", "http://127.0.0.1:1");
    const LocalWebServer server (addRoutes);
    HttpClient client;

    const auto echoed = client.perform ({ server.url ("/echo"), { "X-Test: a", "Content-Type: text/plain" }, "b" });
    EXPECT_EQ (echoed.outcome, Outcome::completed);
    EXPECT_EQ (echoed.body, "ab");
    // The 302 itself comes back; had the redirect been followed, the status would be that of
    // /large.
    EXPECT_EQ (client.perform ({ server.url ("/moved") }).status, 302);
    EXPECT_EQ (client.perform ({ "file:///etc/passwd" }).outcome, Outcome::connectFailed);
}

TEST (HttpClient, BoundsTheBodyAndTheTime)
{
    const LocalWebServer server (addRoutes);
    HttpClient client;

    // The limit is inclusive: a body of 100,000 bytes fails at 99,999 and passes at 100,000.
    EXPECT_EQ (client.perform ({ .url = server.url ("/large"), .maxBodyBytes = 99'999 }).outcome, Outcome::tooLarge);
    EXPECT_EQ (client.perform ({ .url = server.url ("/large"), .maxBodyBytes = 100'000 }).outcome, Outcome::completed);
    EXPECT_EQ (client.perform ({ .url = server.url ("/drip"), .timeout = 300ms }).outcome, Outcome::timedOut);
    EXPECT_EQ (client.perform ({ .url = server.url ("/drip"), .sink = [] (int, auto) { return false; } }).outcome,
               Outcome::refusedBySink);
}

TEST (HttpClient, IsCancelledFromAnotherThreadWhileTheServerIsSilent)
{
    // Both variables are declared before the server, whose handler uses them, so they outlive it.
    std::stop_source stop;
    std::atomic<bool> returned { false };

    const LocalWebServer server (
        [&] (httplib::Server& routes)
        {
            routes.Get ("/",
                        [&] (const auto&, auto&)
                        {
                            // Stopping from inside the handler makes sure that the request is
                            // already under way. The handler then stays silent until perform() has
                            // returned, so no reply can end the request first.
                            stop.request_stop();
                            EXPECT_TRUE (waitUntil ([&] { return returned.load(); }));
                        });
        });

    EXPECT_EQ (HttpClient().perform ({ .url = server.url ("/"), .timeout = 1h }, stop.get_token()).outcome,
               Outcome::cancelled);
    returned = true;
}

TEST (HttpClient, VerifiesTheCertificateAndItsName)
{
    const Certificate right, misnamed ("DNS:elsewhere.example");

    const auto outcomeWith = [] (const Certificate& served, const Certificate& trusted)
    {
        const LocalWebServer server (addRoutes, &served);
        const ScopedVariable authority ("SSL_CERT_FILE", trusted.certificateFile());
        return HttpClient().perform ({ server.url ("/large") }).outcome;
    };

    EXPECT_EQ (outcomeWith (right, right), Outcome::completed);
    // The name fits here, but the certificate is not the trusted one. In the next case it is
    // trusted, but was issued for another host.
    EXPECT_EQ (outcomeWith (right, misnamed), Outcome::connectFailed);
    EXPECT_EQ (outcomeWith (misnamed, misnamed), Outcome::connectFailed);
}

} // namespace corvane::test
