#include "platform/Folders.h"
#include "support/Programs.h"
#include "support/RealtimeKitBus.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

// The broker grants real time only with a limit on the CPU time a thread may take without once waiting; each thread
// that outruns it must slow down to normal priority, not take the whole program with it.
TEST (RealTime, AThreadThatNeverWaitsFallsBackToNormalPriorityInsteadOfBeingKilled)
{
    if (const auto reason = RealtimeKitBus::unavailableBecause(); ! reason.empty())
        GTEST_SKIP() << reason;

    const RealtimeKitBus broker ("nobody");
    const auto ran = runProgram (
        { .program = "setpriv",
          .arguments = { "--reuid", "65534", "--regid", "65534", "--clear-groups", "prlimit", "--rtprio=0:0", "--",
                         platform::programFolder().getChildFile ("OverrunGuest").getFullPathName().toStdString() } });

    EXPECT_EQ (ran.exitCode, 0) << ran.output << broker.log();
    EXPECT_THAT (ran.output.toStdString(), testing::HasSubstr ("first before: round robin\nfirst after: normal\n"
                                                               "second before: round robin\nsecond after: normal\n"));
}

} // namespace
} // namespace corvane::test
