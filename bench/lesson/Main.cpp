/*
 * Runs the sections named on the command line, or all of them, against a JACK server with a dummy
 * driver inside a private network and home. The surroundings are set up first, then one `Bench` is
 * handed from section to section. An exception from any of them ends the run with its message and
 * a failing exit code.
 */
#include "Measurements.h"
#include "VirtualCard.h"

#include "support/JackServer.h"
#include "support/PrivateHome.h"
#include "support/PrivateNetwork.h"

#include <csignal>

namespace corvane::test
{
namespace
{
constexpr auto usage = "usage: scripts/bench [--minutes=N] [parts] [window] [two] [eight]";

// Sections run in this order, whatever the order of the arguments.
constexpr std::pair<const char*, void (*) (Bench&)> sections[] { { "parts", measureParts },
                                                                 { "window", measureWindow },
                                                                 { "two", measureMeetingOfTwo },
                                                                 { "eight", measureMeetingOfEight } };

void run (juce::ArgumentList arguments)
{
    // Taken out of the list, so that "--minutes=2" alone still leaves it empty and runs every
    // section.
    const auto minutes = arguments.removeValueForOption ("--minutes");

    for (const auto& argument : arguments.arguments)
        if (std::ranges::none_of (sections, [&] (const auto& section) { return argument.text == section.first; }))
            throw std::runtime_error (usage);

    if (! enterPrivateNetwork())
        throw std::runtime_error ("this user may not create a network namespace");

    const PrivateHome home;
    home.enter();

    // Synchronous, so that a late client holds the clock up instead of losing its block.
    const JackServer sound ({ "--realtime", "--sync", "-d", "dummy", "-r", std::to_string (cardRate), "-p",
                              std::to_string (cardBlockSize) });
    Bench bench;

    if (minutes.isNotEmpty())
        bench.lessonLength = std::chrono::minutes (minutes.getIntValue());

    for (const auto& [name, measure] : sections)
        if (arguments.size() == 0 || arguments.containsOption (name))
            measure (bench);
}
} // namespace
} // namespace corvane::test

int main (int argc, char** argv)
{
    // Writing to a pipe or socket whose reader has gone then returns an error instead of killing
    // the process.
    std::signal (SIGPIPE, SIG_IGN);

    try
    {
        corvane::test::run ({ argc, argv });
        return EXIT_SUCCESS;
    }
    catch (const std::exception& problem)
    {
        std::cerr << problem.what() << std::endl;
        return EXIT_FAILURE;
    }
}
