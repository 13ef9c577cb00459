#pragma once

#include "Report.h"
#include "support/VirtualDisplay.h"

/** The sections of the table; docs/performance.md has the method. Each throws when its meeting does not work at all. */
namespace corvane::test
{

struct Bench
{
    const VirtualDisplay display;
    Report report;

    /** How long the meeting of two lasts before its delay is measured again. */
    std::chrono::seconds lessonLength = 600s;
};

/** Runs the programs of micro-benchmarks that lie beside this one. */
void measureParts (Bench&);

/** Start-up, and the window at rest. */
void measureWindow (Bench&);

/** Joining, delay, the shared click and packet loss. */
void measureMeetingOfTwo (Bench&);

/** The load of a full room. */
void measureMeetingOfEight (Bench&);

} // namespace corvane::test
