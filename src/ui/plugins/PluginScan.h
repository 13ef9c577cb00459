#pragma once

#include "platform/Folders.h"
#include "ui/plugins/PluginFolder.h"

#include <atomic>
#include <chrono>

namespace corvane
{

struct PluginScanOptions
{
    /** Started as the scan child. */
    juce::File program = platform::programFile();
    /** None for the format's standard folders. */
    std::optional<juce::FileSearchPath> searchPath;
    std::chrono::milliseconds timePerCandidate = std::chrono::seconds (30);
};

/** One search for installed plug-ins, on a thread of its own, that adds what it finds to the catalogue.

    No plug-in is loaded into this process: a child examines each candidate. One whose child fails, crashes or hangs
    goes on the failed list, and later scans skip it. */
class PluginScan final : private juce::Thread
{
public:
    /** Starts the scan. */
    explicit PluginScan (PluginFolder, PluginScanOptions = {});
    /** Kills the child at work, without blaming its candidate, and keeps what has been found so far. */
    ~PluginScan() override;

    bool isRunning() const { return isThreadRunning(); }
    /** Once the scan has ended: whether both the catalogue and the failed list were written. */
    bool resultsSaved() const noexcept { return saved; }

private:
    void run() override;
    void scanFormat (juce::AudioPluginFormat&, const juce::File& resultFile);
    bool examine (const juce::String& formatName, const juce::String& candidate, const juce::File& resultFile);
    bool runChild (const juce::StringArray& arguments);
    bool settleMarker();

    const PluginFolder folder;
    const PluginScanOptions options;
    juce::KnownPluginList catalogue;
    juce::StringArray failed;
    std::atomic<bool> saved { false };
};

} // namespace corvane
