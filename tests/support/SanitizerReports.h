#pragma once

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <list>

// Set in a build whose processes look for leaks as they end.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_CHECKS_LEAKS 1
#endif
#endif

namespace corvane::test
{

/** Collects what the sanitizers find in the processes that are started during its life, and in their children.
    Their output is otherwise thrown away, and many tests take a child's death for granted. */
class SanitizerReports
{
public:
    SanitizerReports();

    /** All the findings so far; empty when there are none, as in any build without a sanitizer. */
    juce::String read() const;

private:
    const TempFolder reports;
    std::list<ScopedVariable> options;
};

} // namespace corvane::test
