/*
 * Starts child processes, waits for them and turns a failed start into an exception. runProgram
 * builds on startProgram and catches the output in a folder that lasts only for the call;
 * busAnswers goes by the exit code of such a run.
 */
#include "support/Programs.h"

#include "support/TempFolder.h"

#include <csignal>
#include <system_error>

namespace corvane::test
{

std::string builtProgram (const juce::String& name)
{
    return platform::programFolder().getSiblingFile ("bin").getChildFile (name).getFullPathName().toStdString();
}

std::unique_ptr<platform::ChildProcess> startProgram (const platform::ChildProcess::Options& options)
{
    auto error = 0;

    if (auto process = platform::ChildProcess::start (options, &error))
        return process;

    throw std::system_error (error, std::generic_category(), "cannot start " + options.program);
}

void stopGently (const platform::ChildProcess& process, std::chrono::milliseconds timeout)
{
    process.terminate();
    // A stopped process acts on the request to terminate only once it continues.
    kill (process.id(), SIGCONT);
    process.waitForExit (timeout);
}

RunResult runProgram (platform::ChildProcess::Options options, std::chrono::milliseconds timeout)
{
    const TempFolder temp;
    // Replaces any output file that the caller chose.
    options.outputFile = temp.path ("output");

    // An empty result means that the time ran out, and becomes -1.
    const auto ended = startProgram (options)->waitForExit (timeout);
    return { ended ? ended->code : -1, temp.file ("output").loadFileAsString() };
}

bool busAnswers (const std::string& address)
{
    return runProgram ({ "dbus-send",
                         { "--bus=" + address, "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.GetId" } })
               .exitCode
           == 0;
}

} // namespace corvane::test
