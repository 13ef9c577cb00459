#include "core/Text.h"
#include "support/PrivateHome.h"
#include "support/SanitizerReports.h"

#include <gmock/gmock.h>

#include <csignal>

namespace
{

/** Fails the run when a sanitizer has found something in any process that a test started. */
class ChildrenStayClean final : public testing::Environment
{
    void TearDown() override
    {
        if (const auto findings = reports.read(); findings.isNotEmpty())
            ADD_FAILURE() << findings.toStdString();
    }

    const corvane::test::SanitizerReports reports;
};

} // namespace

int main (int argc, char** argv)
{
    corvane::useUnicodeCaseMapping();
    std::signal (SIGPIPE, SIG_IGN);
    testing::InitGoogleMock (&argc, argv);

    const corvane::test::PrivateHome home;
    home.enter();
    testing::AddGlobalTestEnvironment (new ChildrenStayClean);
    return RUN_ALL_TESTS();
}
