#include "app/Tools.h"

#include "audio/AudioEngine.h"
#include "core/BuildInfo.h"
#include "plugins/PluginScanChild.h"

namespace corvane
{
namespace
{
constexpr int success = 0, missingArgument = 2, cannotWrite = 3, selfTestFailed = 4;

int writeAudioDiagnostics (const juce::File& output)
{
    if (output == juce::File())
        return missingArgument;

    const auto report = AudioEngine().describeDevices();
    report.getDynamicObject()->setProperty ("sourceCommit", build::sourceRevision);
    report.getDynamicObject()->setProperty ("version", build::version);

    juce::FileOutputStream stream (output);

    if (! stream.openedOk() || ! stream.setPosition (0) || stream.truncate().failed())
        return cannotWrite;

    stream.setNewLineString ("\r\n");
    juce::JSON::writeToStream (stream, report);
    stream.flush();
    return stream.getStatus().wasOk() ? success : cannotWrite;
}
} // namespace

int runTool (const CommandLine& commandLine)
{
    switch (commandLine.mode)
    {
        case CommandLine::Mode::scanPlugin:
            return runPluginScan (commandLine.pluginFormat, commandLine.pluginIdentifier, commandLine.output);

        case CommandLine::Mode::diagnostics: return writeAudioDiagnostics (commandLine.output);
        case CommandLine::Mode::verifyLayout: return selfTestFailed;
        case CommandLine::Mode::interactive: break;
    }

    return missingArgument;
}

} // namespace corvane
