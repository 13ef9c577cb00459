/*
 * Checks that a failed replacement keeps the old content, and that the folders follow the
 * environment variables.
 */
#include "platform/AtomicFile.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace corvane::test
{

TEST (AtomicFile, AWriteThatBreaksOffKeepsTheOldFileAndLeavesNothingElse)
{
    const TempFolder temp;
    const auto file = temp.file ("new folder/state");
    ASSERT_TRUE (platform::replaceFile (file, "old"));

    rlimit normal {};
    getrlimit (RLIMIT_FSIZE, &normal);
    // Ten bytes hold "old" but not the 100 to come. Only the soft limit drops, so it can be raised
    // again.
    const rlimit tiny { 10, normal.rlim_max };
    // By default this signal would kill the test program; ignored, it lets the write fail with an
    // error.
    std::signal (SIGXFSZ, SIG_IGN);

    setrlimit (RLIMIT_FSIZE, &tiny);
    const auto replaced = platform::replaceFile (file, std::string (100, 'x'));
    setrlimit (RLIMIT_FSIZE, &normal);

    EXPECT_FALSE (replaced);
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (Folders, FollowTheEnvironment)
{
    // A relative XDG path does not count, so the settings fall back to .config under HOME.
    const ScopedVariable home ("HOME", "/home/anna"), config ("XDG_CONFIG_HOME", "relative"),
        data ("XDG_DATA_HOME", "/data");
    EXPECT_EQ (platform::settingsFolder().getFullPathName(), "/home/anna/.config/Corvane");
    EXPECT_EQ (platform::localDataFolder().getFullPathName(), "/data/Corvane");

    // LOCALAPPDATA goes before XDG_DATA_HOME, which is still set.
    const ScopedVariable local ("LOCALAPPDATA", "/local");
    EXPECT_EQ (platform::localDataFolder().getFullPathName(), "/local/Corvane");
}

} // namespace corvane::test
