/*
 * Runs coturn with a fresh shared secret and tells a meeting server how to use it. The secret goes
 * to coturn as an argument and to the meeting server as a file, so both must come from the same
 * object, whose temporary folder has to outlive the meeting server's reading of it.
 */
#include "support/TurnServer.h"

#include "support/Programs.h"

namespace corvane::test
{

TurnServer::TurnServer()
{
    const auto secret = juce::Uuid().toString().toStdString();
    temp.file ("secret").replaceWithText (secret);

    process = startProgram (
        { "turnserver",
          { "-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1", "--listening-port=" + std::to_string (port),
            "--use-auth-secret", "--static-auth-secret=" + secret, "--realm=test", "--allow-loopback-peers",
            "--relay-threads=1", "--no-cli", "--no-tls", "--no-dtls", "--pidfile=" + temp.path ("pid"),
            "--db=" + temp.path ("db"), "--log-file=stdout" } });

    // A TCP connection that succeeds shows that it listens.
    if (! waitUntil ([] { return juce::StreamingSocket().connect ("127.0.0.1", port); }))
        throw std::runtime_error ("coturn did not start");
}

std::vector<std::string> TurnServer::meetingServerOptions (const std::vector<std::string>& transports) const
{
    std::vector<std::string> options { "--turn-secret-file", temp.path ("secret") };

    // Each transport adds two arguments, so the default pair gives six in all, with the secret's
    // two.
    for (const auto& transport : transports)
        options.insert (options.end(),
                        { "--turn", "turn:127.0.0.1:" + std::to_string (port) + "?transport=" + transport });

    return options;
}

} // namespace corvane::test
