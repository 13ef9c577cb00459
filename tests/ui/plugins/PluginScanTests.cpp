#include "core/Text.h"
#include "support/TempFolder.h"
#include "support/TestPlugins.h"
#include "support/Wait.h"
#include "ui/plugins/PluginScan.h"

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>

namespace corvane::test
{
namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

struct PluginScanTest : testing::Test
{
    /** Returns the bundle's entry as the failed list has it. */
    juce::String install (const juce::String& name)
    {
        const auto link = installed.getChildFile (name + ".vst3");
        installed.createDirectory();
        testBundle (name).createSymbolicLink (link, true);
        return "VST3|" + link.getFullPathName();
    }

    /** Runs a scan to its end; true when its results were saved. */
    bool scan()
    {
        const PluginScan running (folder, options);
        EXPECT_TRUE (waitUntil ([&] { return ! running.isRunning(); }, 120s));
        return running.resultsSaved();
    }

    std::vector<juce::String> catalogue() const
    {
        juce::KnownPluginList list;
        folder.readCatalogue (list);
        std::vector<juce::String> names;

        for (const auto& type : list.getTypes())
            names.push_back (type.name);

        return names;
    }

    juce::String failedList() const { return temp.file ("plugins/failed.txt").loadFileAsString(); }

    const TempFolder temp;
    const juce::File installed = temp.file (utf8 ("Мои $(плагины)"));
    const PluginFolder folder { temp.file ("plugins") };
    PluginScanOptions options { pluginTestDriver(), juce::FileSearchPath (installed.getFullPathName()) };
};

TEST_F (PluginScanTest, ListsGoodBundlesAndRecordsBadOnesWithoutLoadingAny)
{
    install ("TestInstrument");
    install ("TestEffect");
    const auto crashing = install ("CrashingModule");

    EXPECT_TRUE (scan());
    EXPECT_THAT (catalogue(), ElementsAre ("TestEffect", "TestInstrument"));
    EXPECT_EQ (failedList(), crashing);

    // A short limit only once the good bundles are gone, which a slow machine could otherwise fail too.
    installed.deleteRecursively();
    const auto hanging = install ("HangingModule");
    options.timePerCandidate = 300ms;

    EXPECT_TRUE (scan());
    EXPECT_THAT (catalogue(), ElementsAre ("TestEffect", "TestInstrument"));
    EXPECT_EQ (failedList(), crashing + "\r\n" + hanging);
    EXPECT_FALSE (folder.scanMarker().exists());

    std::ifstream maps ("/proc/self/maps");
    EXPECT_THAT (std::string (std::istreambuf_iterator<char> (maps), {}), testing::Not (testing::HasSubstr (".vst3")));
}

TEST_F (PluginScanTest, TheCandidateOfAnInterruptedScanStaysFailedUntilTheUserDeletesTheList)
{
    const auto entry = install ("TestEffect");
    folder.create();
    folder.scanMarker().replaceWithText (entry);

    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE (scan());
        EXPECT_THAT (catalogue(), IsEmpty());
        EXPECT_EQ (failedList(), entry);
    }

    temp.file ("plugins/failed.txt").deleteFile();
    EXPECT_TRUE (scan());
    EXPECT_THAT (catalogue(), ElementsAre ("TestEffect"));
}

TEST_F (PluginScanTest, StoppingBlamesNobodyAndStillWritesTheCatalogue)
{
    const auto hanging = install ("HangingModule");
    options.timePerCandidate = 1h;

    {
        const PluginScan running (folder, options);
        ASSERT_TRUE (waitUntil ([&] { return folder.scanMarker().loadFileAsString() == hanging; }));
    }

    EXPECT_EQ (failedList(), "");
    EXPECT_FALSE (folder.scanMarker().exists());
    EXPECT_NE (juce::parseXMLIfTagMatches (temp.file ("plugins/catalog.xml"), "KNOWNPLUGINS"), nullptr);
}

TEST (PluginStateFile, AWriteThatBreaksOffKeepsTheOldState)
{
    const TempFolder temp;
    const PluginFolder folder (temp.folder());
    const juce::PluginDescription plugin;
    const juce::MemoryBlock old ("old", 3);
    ASSERT_EQ (folder.writeState (0, plugin, old), "");

    // A limit on the size of files breaks a write off as a full disk does.
    rlimit usual {};
    getrlimit (RLIMIT_FSIZE, &usual);
    const rlimit tight { 1000, usual.rlim_max };
    std::signal (SIGXFSZ, SIG_IGN);

    for (const std::size_t size : { 2000, 200'000 })
    {
        setrlimit (RLIMIT_FSIZE, &tight);
        const auto error = folder.writeState (0, plugin, juce::MemoryBlock (size, true));
        setrlimit (RLIMIT_FSIZE, &usual);

        EXPECT_TRUE (error.endsWith (utf8 ("Прежний пресет сохранён."))) << size;
        EXPECT_TRUE (folder.readState (0, plugin) == old);
        EXPECT_EQ (temp.folder().getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}

} // namespace
} // namespace corvane::test
