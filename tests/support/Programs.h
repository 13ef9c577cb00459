#pragma once

#include "platform/ChildProcess.h"
#include "support/Wait.h"

#include <juce_core/juce_core.h>

namespace corvane::test
{

/** The path of one of our own programs, such as "CorvanePluginHost". */
std::string builtProgram (const juce::String& name);

/** Starts the program, or throws. */
std::unique_ptr<platform::ChildProcess> startProgram (const platform::ChildProcess::Options&);

/** Lets the process quit and clean up after itself, even if it was frozen; it is killed if it has not ended by the
    timeout. */
void stopGently (const platform::ChildProcess&, std::chrono::milliseconds timeout = 5s);

struct RunResult
{
    int exitCode = -1; ///< -1 when it had to be killed
    juce::String output;
};

/** Runs the program to its end and collects what it printed. */
RunResult runProgram (platform::ChildProcess::Options, std::chrono::milliseconds timeout = 60s);

/** True once a message bus listens at this address and answers, as one that has started does. */
bool busAnswers (const std::string& address);

} // namespace corvane::test
