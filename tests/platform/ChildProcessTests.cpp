/*
 * Starts real shell programs to check exit reports, descriptor inheritance and the lifetime of a
 * child together with its own children.
 */
#include "support/Programs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>

namespace corvane::test
{

using platform::ChildProcess;

TEST (ChildProcess, ReportsHowItEndedOrWhyItDidNotStart)
{
    EXPECT_EQ (startProgram ({ "sh", { "-c", "exit 7" } })->waitForExit (30s), (platform::ProcessExit { 7, 0 }));
    // A death by signal is reported as 128 plus its number, here 128 + 9 = 137, with the signal
    // beside it.
    EXPECT_EQ (startProgram ({ "sh", { "-c", "kill -9 $$" } })->waitForExit (30s), (platform::ProcessExit { 137, 9 }));

    auto error = 0;
    EXPECT_EQ (ChildProcess::start ({ "/no/such/program" }, &error), nullptr);
    EXPECT_EQ (error, ENOENT);

    // A file that the kernel cannot run must not be tried as a shell script.
    const TempFolder temp;
    temp.file ("text").replaceWithText ("exit 0");
    temp.file ("text").setExecutePermission (true);
    EXPECT_FALSE (platform::startDetached (temp.path ("text"), {}));
}

TEST (ChildProcess, InheritsOnlyTheNamedDescriptors)
{
    // The flags are the reverse of what is expected: the named descriptor would close on exec, and
    // the leaky one would survive a plain fork and exec.
    const platform::Descriptor named (eventfd (0, EFD_CLOEXEC)), leaky (eventfd (0, 0));

    const auto childHas = [&] (const platform::Descriptor& descriptor)
    {
        return runProgram ({ "test", { "-e", "/proc/self/fd/" + std::to_string (descriptor.get()) }, { named.get() } })
                   .exitCode
               == 0;
    };

    EXPECT_TRUE (childHas (named));
    EXPECT_FALSE (childHas (leaky));
}

TEST (ChildProcess, OutlivesTheStartingThreadAndTakesItsOwnChildrenAlong)
{
    const TempFolder temp;
    std::unique_ptr<ChildProcess> child;

    // The starting thread is gone before the checks begin, so a child bound to that thread's life
    // would be caught.
    std::thread (
        [&]
        {
            child = startProgram ({ .program = "sh",
                                    .arguments = { "-c", "sleep 600 & echo $!; wait" },
                                    .outputFile = temp.path ("id") });
        })
        .join();

    // The newline shows that the whole process id has been written.
    ASSERT_TRUE (waitUntil ([&] { return temp.file ("id").loadFileAsString().endsWithChar ('\n'); }));
    // The cwd link stops resolving as soon as the process has ended, even if nobody has reaped it
    // yet; its /proc folder would remain until then.
    const juce::File grandchild ("/proc/" + temp.file ("id").loadFileAsString().trim() + "/cwd");
    EXPECT_TRUE (child->isRunning());
    EXPECT_TRUE (grandchild.exists());

    child.reset();
    EXPECT_TRUE (waitUntil ([&] { return ! grandchild.exists(); }));
}

} // namespace corvane::test
