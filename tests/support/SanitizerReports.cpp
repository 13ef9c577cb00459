#include "support/SanitizerReports.h"

namespace corvane::test
{
namespace
{

/** A process that is killed during its last search for leaks also leaves a log, but none of these. */
bool holdsFinding (const juce::String& log)
{
    constexpr std::array headlines { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                     "ThreadSanitizer:", "runtime error:" };

    return std::ranges::any_of (headlines, [&log] (const char* headline) { return log.contains (headline); });
}

} // namespace

SanitizerReports::SanitizerReports()
{
    // Of two settings of one option the later holds. Each process adds its name and id to the path.
    for (const auto* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
        options.emplace_back (name, juce::SystemStats::getEnvironmentVariable (name, {}).toStdString()
                                        + " log_exe_name=1 log_path='" + reports.path ("report") + "'");
}

juce::String SanitizerReports::read() const
{
    juce::String findings;

    for (const auto& file : reports.folder().findChildFiles (juce::File::findFiles, false))
        if (const auto log = file.loadFileAsString(); holdsFinding (log))
            findings << file.getFileName() << ":\n" << log;

    return findings;
}

} // namespace corvane::test
