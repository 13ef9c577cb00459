/*
 * Walks the candidates of each format on the scan thread and has a child process examine them one
 * at a time. Before each child starts, its candidate is written to the marker file; afterwards the
 * candidate is either added to the catalogue or put on the failed list, and the marker is removed.
 * A marker found at the start therefore names a candidate whose examination never ended, and it
 * joins the failed list. The catalogue is held in memory and written once, at the end of the run.
 */
#include "ui/plugins/PluginScan.h"

#include "core/SteadyClock.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/Threads.h"
#include "plugins/PluginFormats.h"
#include "plugins/PluginScanChild.h"

namespace corvane
{
namespace
{

// Also bounds how long a stop request or a passed deadline can go unnoticed while a child runs.
constexpr std::chrono::milliseconds stopCheckInterval { 100 };

} // namespace

PluginScan::PluginScan (PluginFolder pluginFolder, PluginScanOptions scanOptions)
    : Thread ("Corvane plugin scan"), folder (std::move (pluginFolder)), options (std::move (scanOptions))
{
    // The members are complete before this body and the class is final, so run() can begin at
    // once.
    startThread();
}

PluginScan::~PluginScan()
{
    signalThreadShouldExit();
    // Waits without a limit, because run() uses the members until its last line.
    waitForThreadToExit (-1);
}

void PluginScan::run()
{
    platform::setCurrentThreadName (getThreadName().toRawUTF8());
    folder.readCatalogue (catalogue);
    failed = folder.readFailedList();

    if (const auto interrupted = folder.scanMarker().loadFileAsString(); interrupted.isNotEmpty())
        failed.addIfNotAlreadyThere (interrupted);

    settleMarker();

    // A result names code that will be loaded, so no other user may be able to put one in its place.
    const auto privateFolder = platform::createPrivateFolder ("corvane-scan");

    // Leaves `saved` false, so the owner reports that the results were not stored.
    if (privateFolder == juce::File())
        return;

    juce::AudioPluginFormatManager formats;
    addVst3Format (formats);

    for (auto* format : formats.getFormats())
        scanFormat (*format, privateFolder.getChildFile ("corvane-scan.xml"));

    privateFolder.deleteRecursively();
    saved = folder.writeCatalogue (catalogue) && settleMarker();
}

void PluginScan::scanFormat (juce::AudioPluginFormat& format, const juce::File& resultFile)
{
    const auto searchPath = options.searchPath.value_or (format.getDefaultLocationsToSearch());

    for (const auto& candidate : format.searchPathsForPlugins (searchPath, true, false))
    {
        const auto entry = format.getName() + "|" + candidate;

        // After a stop request the remaining candidates are passed over without a child, and run()
        // still goes on to write the catalogue.
        if (threadShouldExit() || failed.contains (entry))
            continue;

        platform::replaceFile (folder.scanMarker(), entry.toStdString());

        // A child cut short by a stop request also reports failure, so the second test keeps its
        // candidate off the list.
        if (! examine (format.getName(), candidate, resultFile) && ! threadShouldExit())
            failed.add (entry);

        // All candidates share this file name; a leftover would be read as the next candidate's
        // result.
        resultFile.deleteFile();
        settleMarker();
    }
}

/** False when the child gave no readable result. */
bool PluginScan::examine (const juce::String& formatName, const juce::String& candidate, const juce::File& resultFile)
{
    if (! runChild ({ scanPluginOption, formatName, candidate, resultFile.getFullPathName() }))
        return false;

    const auto result = juce::parseXML (resultFile);

    if (result != nullptr && result->hasTagName (scanResultTag))
        for (const auto* element : result->getChildIterator())
            if (juce::PluginDescription type; type.loadFromXml (*element))
                catalogue.addType (type);

    // Well-formed XML without the expected tag, or with no plug-ins in it, adds nothing but still
    // counts as examined.
    return result != nullptr;
}

/** True when the child exited with 0. One that is still running on return is killed. */
bool PluginScan::runChild (const juce::StringArray& arguments)
{
    platform::ChildProcess::Options command { .program = options.program.getFullPathName().toStdString() };

    for (const auto& argument : arguments)
        command.arguments.push_back (argument.toStdString());

    const auto child = platform::ChildProcess::start (command);
    const auto deadline = SteadyClock::now() + options.timePerCandidate;

    // With the default 30 seconds and waits of 100 ms this makes about 300 rounds. A child that
    // could not be started skips the loop and counts as failed.
    while (child != nullptr && ! threadShouldExit() && SteadyClock::now() < deadline)
        if (const auto exit = child->waitForExit (stopCheckInterval))
            return exit->code == 0;

    return false;
}

/** Stores the failed list first, so that an interruption between the two steps forgets no bad candidate. */
bool PluginScan::settleMarker()
{
    const bool written = folder.writeFailedList (failed);
    folder.scanMarker().deleteFile();
    return written;
}

} // namespace corvane
