/*
 * Carries out the starts that need no main window and turns their outcome into an exit code.
 * `runTool` picks the work by mode: a plug-in scan goes to `runPluginScan`, while the device
 * report and the layout check are done here. Each tool runs to its end before the code is
 * returned.
 */
#include "app/Tools.h"

#include "audio/AudioEngine.h"
#include "core/BuildInfo.h"
#include "core/Json.h"
#include "main/MainComponent.h"
#include "plugins/PluginScanChild.h"

namespace corvane
{
namespace
{
constexpr int success = 0, missingArgument = 2, cannotWrite = 3, selfTestFailed = 4;
constexpr int maxDecimalPlaces = 15;

int writeAudioDiagnostics (const juce::File& output)
{
    // Refused before an engine is built and the drivers are scanned.
    if (output == juce::File())
        return missingArgument;

    const auto report = AudioEngine().describeDevices();
    report.getDynamicObject()->setProperty ("sourceCommit", build::sourceRevision);
    report.getDynamicObject()->setProperty ("version", build::version);

    juce::FileOutputStream stream (output);

    // A `FileOutputStream` opens an existing file at its end, so it is rewound and cut; otherwise
    // the report would be appended to the last one.
    if (! stream.openedOk() || ! stream.setPosition (0) || stream.truncate().failed())
        return cannotWrite;

    stream << toIndentedJson (report, "\r\n", maxDecimalPlaces);
    stream.flush();
    // The status is read after the flush, since buffered text may only fail to be written then.
    return stream.getStatus().wasOk() ? success : cannotWrite;
}

int verifyLayout (const juce::File& snapshotFolder)
{
    // A limit of 0 makes the logger delete the old file first.
    constexpr int keepNothingOfEarlierRuns = 0;
    juce::FileLogger log (juce::File::getCurrentWorkingDirectory().getChildFile ("corvane-layout-check.log"),
                          "Corvane --verify-layout " + juce::String (build::sourceRevision), keepNothingOfEarlierRuns);
    auto* previousLogger = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&log);

    // The component is a temporary, so it is gone again before the verdict is logged.
    const bool passed = std::make_unique<MainComponent> (true)->verifyLayout (snapshotFolder);

    log.logMessage (passed ? "PASS: verify-layout" : "FAIL: verify-layout");
    // `log` lives on this stack, and the global pointer must not outlast it.
    juce::Logger::setCurrentLogger (previousLogger);
    return passed ? success : selfTestFailed;
}
} // namespace

int runTool (const CommandLine& commandLine)
{
    switch (commandLine.mode)
    {
        case CommandLine::Mode::scanPlugin:
            return runPluginScan (commandLine.pluginFormat, commandLine.pluginIdentifier, commandLine.output);

        case CommandLine::Mode::diagnostics: return writeAudioDiagnostics (commandLine.output);
        case CommandLine::Mode::verifyLayout: return verifyLayout (commandLine.output);
        case CommandLine::Mode::interactive: break;
    }

    return missingArgument;
}

} // namespace corvane
