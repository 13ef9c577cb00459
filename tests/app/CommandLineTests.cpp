/*
 * Feeds tables of command lines to the parser and compares the mode, flags, output file and link
 * that come back. The cases settle how incomplete or combined switches are treated, and that
 * switches after a link have no effect.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using Mode = CommandLine::Mode;

// Splits at spaces only and treats no character as a quote, so quote marks reach the parser as
// part of the argument.
CommandLine parse (const char* line)
{
    return CommandLine::parse (juce::StringArray::fromTokens (line, " ", ""));
}

// Plugin scanning takes exactly three values: with two or four the mode falls back to interactive,
// yet the program still runs alone. Layout checking wins over diagnostics, and the output is then
// the snapshot folder.
TEST (CommandLine, ChoosesTheMode)
{
    const struct
    {
        const char* line;
        Mode mode;
        bool runsAlone, smokeTest;
        const char* output;
    } cases[] {
        { "", Mode::interactive, false, false, nullptr },
        { "--smoke-test", Mode::interactive, false, true, nullptr },
        { "--scan-plugin VST3 a.vst3 out.xml", Mode::scanPlugin, true, false, "out.xml" },
        { "--scan-plugin VST3 a.vst3", Mode::interactive, true, false, nullptr },
        { "--scan-plugin VST3 a.vst3 out.xml more", Mode::interactive, true, false, nullptr },
        { "--diagnostics /tmp/report.json", Mode::diagnostics, true, false, "/tmp/report.json" },
        { "--diagnostics", Mode::diagnostics, true, false, nullptr },
        { "--diagnostics a --verify-layout --snapshots shots", Mode::verifyLayout, true, false, "shots" },
        { "--verify-layout --snapshots", Mode::verifyLayout, true, false, nullptr },

        // What a web page can smuggle in behind a link.
        { "corvane://join --verify-layout --snapshots .ssh", Mode::interactive, false, false, nullptr },
        { "CORVANE://join --diagnostics .bashrc --smoke-test", Mode::interactive, false, false, nullptr },
        { "\"corvane://join\" --scan-plugin --diagnostics a", Mode::interactive, false, false, nullptr },
        { "https://meet.test/ --diagnostics a", Mode::interactive, false, false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto parsed = parse (c.line);
        EXPECT_EQ (parsed.mode, c.mode);
        EXPECT_EQ (parsed.runsAlone, c.runsAlone);
        EXPECT_EQ (parsed.smokeTest, c.smokeTest);
        // A null output expects no file. Relative names count from the working directory, while
        // `getChildFile` keeps an absolute path as it is.
        EXPECT_EQ (parsed.output, c.output == nullptr
                                      ? juce::File()
                                      : juce::File::getCurrentWorkingDirectory().getChildFile (c.output));
    }
}

// The expected links show that enclosing quotes are dropped, that letter case is kept and that a
// word before the link is passed over.
TEST (CommandLine, TakesTheFirstLink)
{
    const std::pair<const char*, const char*> cases[] {
        { "other Corvane://first https://second", "Corvane://first" },
        { "'http://localhost/#a' corvane://second", "http://localhost/#a" },
        { "HTTPS://meet.test ftp://meet.test", "" },
    };

    for (const auto& [line, link] : cases)
        EXPECT_EQ (parse (line).link, link) << line;
}
} // namespace
} // namespace corvane
