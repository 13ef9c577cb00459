#pragma once

#include "meeting/diagnostics/DiagnosticLog.h"
#include "support/Programs.h"

#include <future>

namespace corvane::test
{
/** An entry of a ZIP as another program reads it; empty when that program finds any fault in the archive. */
inline juce::String unzip (const juce::File& zip, const std::string& entry)
{
    const auto path = zip.getFullPathName().toStdString();
    const bool sound = runProgram ({ "unzip", { "-t", path } }).exitCode == 0;
    return sound ? runProgram ({ "unzip", { "-p", path, entry } }).output : juce::String();
}

inline std::vector<juce::var> parseLines (const juce::String& text)
{
    std::vector<juce::var> records;

    for (const auto& line : juce::StringArray::fromLines (text.trimEnd()))
        records.push_back (juce::JSON::parse (line));

    return records;
}

/** Returns the export's error. By then the writer has also finished everything queued before it. */
inline juce::String exportAndWait (DiagnosticLog& log, const juce::File& session, const juce::File& destination)
{
    const auto result = std::make_shared<std::promise<juce::String>>();
    log.exportSession (session, destination, [result] (const juce::String& error) { result->set_value (error); });
    return result->get_future().get();
}

inline void waitForWriter (DiagnosticLog& log)
{
    exportAndWait (log, {}, {});
}
} // namespace corvane::test
