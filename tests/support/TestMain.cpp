#include "core/Text.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

#include <csignal>

int main (int argc, char** argv)
{
    corvane::useUnicodeCaseMapping();
    std::signal (SIGPIPE, SIG_IGN);
    testing::InitGoogleMock (&argc, argv);

    const corvane::test::PrivateHome home;
    home.enter();
    return RUN_ALL_TESTS();
}
