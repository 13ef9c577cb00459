#pragma once

#include "app/CommandLine.h"

namespace corvane
{

/** Does the whole work of a start that is not interactive, on the message thread, and returns the exit code:
    0 for success, 2 for a missing argument or a file without plug-ins, 3 for an unwritable report or an unknown
    plug-in format, 4 for a failed self-test. */
int runTool (const CommandLine&);

} // namespace corvane
