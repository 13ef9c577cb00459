#pragma once

#include "meeting/diagnostics/DiagnosticLog.h"

namespace corvane
{
/** A diagnostics sink together with the session that its records belong to. It changes only between meetings, so
    all of a meeting's threads may use it. */
struct DiagnosticReporter
{
    DiagnosticSink sink;
    std::uint64_t session = 0;

    /** Does nothing without a sink. */
    void report (DiagnosticLog::Event type, const juce::var& fields) const
    {
        if (sink)
            sink (session, type, fields);
    }
};
} // namespace corvane
