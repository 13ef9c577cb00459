/*
 * Starts the server program with its output going to a file, learns its address from the first
 * line there, and controls it through signals.
 */
#include "support/MeetingServer.h"

#include <csignal>

namespace corvane::test
{

MeetingServer::MeetingServer (const std::vector<std::string>& options)
{
    std::vector<std::string> arguments { "--listen", "127.0.0.1:0" };
    arguments.insert (arguments.end(), options.begin(), options.end());
    process = startProgram ({ .program = builtProgram ("CorvaneMeetingServer"),
                              .arguments = arguments,
                              .outputFile = temp.path ("output") });

    const juce::String greeting = "Listening on ";

    // Waiting for the line's end avoids reading half an address, and a server that exits early
    // ends the wait at once.
    if (! waitUntil ([this] { return output().containsChar ('\n') || ! process->isRunning(); })
        || ! output().startsWith (greeting))
        throw std::runtime_error ("the meeting server did not start: " + output().toStdString());

    address = output().substring (greeting.length()).trim().toStdString();
}

void MeetingServer::freeze() const
{
    kill (process->id(), SIGSTOP);
}

void MeetingServer::thaw() const
{
    kill (process->id(), SIGCONT);
}

void MeetingServer::stop() const
{
    process->kill();
    process->waitForExit (30s);
}

} // namespace corvane::test
