/*
 * Runs real scans over test bundles and checks what they leave on disk: the catalogue, the failed
 * list, the marker of the candidate at hand and the child's result folder. A PluginScan starts
 * when it is built and stops when it is destroyed, so the tests control a scan by its scope.
 * Bundles that crash or hang do so in a child process, and the results are read back from files.
 * The last test writes a plugin's state under a tight file size limit.
 */
#include "core/Text.h"
#include "platform/Processes.h"
#include "plugins/PluginScanChild.h"
#include "support/TempFolder.h"
#include "support/TestPlugins.h"
#include "support/Wait.h"
#include "ui/plugins/PluginScan.h"

#include <gmock/gmock.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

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
        // The entry names the link, not the bundle behind it, so deleting the installed folder
        // leaves the bundle itself in place.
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

    /** The arguments of the scan child that this process runs now; empty when there is none. */
    static std::vector<std::string> scanChildArguments()
    {
        // The files of /proc report no size, which JUCE's readers take for empty files.
        const auto read = [] (const std::filesystem::path& file)
        {
            std::ifstream stream (file);
            return std::string (std::istreambuf_iterator<char> (stream), {});
        };

        for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
        {
            const auto name = entry.path().filename().string();

            if (! std::isdigit ((unsigned char) name.front()))
                continue;

            // A listed process may have ended by now, so a missing status is skipped just like a
            // process with another parent.
            const auto status = platform::processStatus ((platform::ProcessId) std::stoul (name));

            if (! status || status->parent != platform::currentProcessId())
                continue;

            std::vector<std::string> arguments;
            // Each argument in cmdline ends with a zero byte, so blanks within a path do not split
            // it.
            std::istringstream command (read (entry.path() / "cmdline"));

            for (std::string argument; std::getline (command, argument, '\0');)
                arguments.push_back (argument);

            if (std::ranges::count (arguments, scanPluginOption) > 0)
                return arguments;
        }

        return {};
    }

    const TempFolder temp;
    // The blank, the Cyrillic and the $(...) in this path show up a step that hands it to a shell
    // or loses its encoding.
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
    // Both plugins stay listed although their links are gone, and the failed list keeps its old
    // entry and gains one.
    EXPECT_THAT (catalogue(), ElementsAre ("TestEffect", "TestInstrument"));
    EXPECT_EQ (failedList(), crashing + "\r\n" + hanging);
    EXPECT_FALSE (folder.scanMarker().exists());

    std::ifstream maps ("/proc/self/maps");
    // A bundle loaded into this process would show up among its mapped files.
    EXPECT_THAT (std::string (std::istreambuf_iterator<char> (maps), {}), testing::Not (testing::HasSubstr (".vst3")));
}

TEST_F (PluginScanTest, TheCandidateOfAnInterruptedScanStaysFailedUntilTheUserDeletesTheList)
{
    const auto entry = install ("TestEffect");
    folder.create();
    // Stands for a scan that ended while it was at this bundle. TestEffect itself is good, so only
    // the marker can make it fail.
    folder.scanMarker().replaceWithText (entry);

    // The second round must neither try the bundle again nor list it twice.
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
    // An hour, so that the destructor at the end of the block ends the child and not the time
    // limit.
    options.timePerCandidate = 1h;

    juce::File resultFolder;

    {
        const PluginScan running (folder, options);
        ASSERT_TRUE (waitUntil ([&] { return folder.scanMarker().loadFileAsString() == hanging; }));

        // The result names code to load, so nobody else may be able to put one in the child's place.
        std::vector<std::string> child;
        // The marker can be there before the child is, hence a second wait. The child's last
        // argument is the path of its result file.
        ASSERT_TRUE (waitUntil ([&] { return ! (child = scanChildArguments()).empty(); }));
        resultFolder = juce::File (utf8 (child.back())).getParentDirectory();

        struct stat status;
        // lstat() does not follow links, so a link to a folder would fail the check for a
        // directory.
        ASSERT_EQ (lstat (resultFolder.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_TRUE (S_ISDIR (status.st_mode));
        EXPECT_EQ (status.st_uid, getuid());
        EXPECT_EQ (status.st_mode & 0777, 0700u);
        EXPECT_NE (resultFolder.getFullPathName(), platform::temporaryFolder().getFullPathName());
    }

    EXPECT_FALSE (resultFolder.exists());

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
    // Only the soft limit is lowered. An ordinary process could not raise the hard one again to
    // get back to the usual limit.
    const rlimit tight { 1000, usual.rlim_max };
    // By default this signal ends the process; ignored, it lets the write fail with an error.
    std::signal (SIGXFSZ, SIG_IGN);

    for (const std::size_t size : { 2000, 200'000 })
    {
        setrlimit (RLIMIT_FSIZE, &tight);
        const auto error = folder.writeState (0, plugin, juce::MemoryBlock (size, true));
        // Lifted before the checks, as the limit holds for each file that this process writes.
        setrlimit (RLIMIT_FSIZE, &usual);

        EXPECT_TRUE (error.endsWith (utf8 ("Прежний пресет сохранён."))) << size;
        EXPECT_TRUE (folder.readState (0, plugin) == old);
        // One file means that the broken write left no partial one next to the old state.
        EXPECT_EQ (temp.folder().getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}

} // namespace
} // namespace corvane::test
