#include "MainRig.h"
#include "support/BrokenPcms.h"

namespace corvane::test
{
namespace
{

TEST (AudioStart, WaitsForADeviceThatNeverStartsWithoutHoldingUpTheWindow)
{
    const BrokenPcms pcms;
    const MainRig window ({ { "driver", "ALSA" }, { "input", "Never" }, { "output", "Gone" } });

    // Handled at once, though the device takes seconds to be given up; a second click cancels meanwhile.
    ASSERT_TRUE (window.perform (CommandIds::toggleAudio));
    ASSERT_TRUE (window.startsAudio());
    ASSERT_TRUE (window.perform (CommandIds::toggleAudio));
    EXPECT_FALSE (window.startsAudio());
    EXPECT_TRUE (window.shows ("Запуск звука отменён."));

    // The next start waits behind the one cancelled, and then learns that the device is stuck.
    ASSERT_TRUE (window.perform (CommandIds::toggleAudio));
    EXPECT_TRUE (window.startsAudio());
    EXPECT_TRUE (waitUntil ([&] { return window.shows ("Устройство или звуковой сервер не отвечает."); }));
    EXPECT_FALSE (window.startsAudio() || window.isTicked (CommandIds::toggleAudio));
}

} // namespace
} // namespace corvane::test
