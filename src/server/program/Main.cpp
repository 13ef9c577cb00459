/*
 * Starts the meeting server and turns its failures into exit codes. main parses the options; run
 * then creates the HTTP server, the meeting service and the routes that join them, and serves.
 */
#include "server/ApiRoutes.h"
#include "server/BoundedHttpServer.h"

#include <iostream>

using namespace corvane::server;

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

/** Runs until a signal ends the process: rooms live in memory, so there is nothing to save. */
[[noreturn]] void run (const ServerOptions& options)
{
    const auto turnSecret = options.turnUrls.empty() ? std::string() : readTurnSecret (options.turnSecretFile);

    BoundedHttpServer http (options);
    // The port comes from the server, not the options, because port 0 becomes a real number only
    // on binding.
    const auto listeningUrl = options.listeningUrl (http.port());

    MeetingService service (options.publicUrl.empty() ? listeningUrl : options.publicUrl,
                            { options.stunUrls, options.turnUrls, turnSecret });

    addApiRoutes (http, service);

    std::cout << "Listening on " << listeningUrl << std::endl;
    http.serve();
    // A return from serve() counts as a failure, and main reports it with exitFailure.
    throw std::runtime_error ("the server stopped");
}
} // namespace

int main (int argc, char* argv[])
{
    try
    {
        const auto options = parseOptions (std::vector<std::string> (argv + 1, argv + argc));

        if (! options.help)
            run (options);

        std::cout << usageText();
        return 0;
    }
    catch (const std::invalid_argument& error)
    {
        // std::invalid_argument is also a std::exception, so this handler must stay ahead of the
        // general one.
        std::cerr << "CorvaneMeetingServer: " << error.what() << "\nTry --help.\n";
        return exitUsage;
    }
    catch (const std::exception& error)
    {
        std::cerr << "CorvaneMeetingServer: " << error.what() << '\n';
        return exitFailure;
    }
}
