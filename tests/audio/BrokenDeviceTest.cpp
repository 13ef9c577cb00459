#include "audio/AudioEngine.h"
#include "core/Text.h"
#include "platform/SoundDrivers.h"
#include "platform/linux/StuckDevice.h"
#include "support/BrokenPcms.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <fstream>
#include <thread>

namespace corvane::test
{
namespace
{

/** The process's own use of the processor, and its resident set. */
struct Usage
{
    static Usage now()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + t.tv_usec / 1e6; };

        long pages = 0, resident = 0;
        std::ifstream ("/proc/self/statm") >> pages >> resident;

        return { std::chrono::steady_clock::now(), seconds (usage.ru_utime) + seconds (usage.ru_stime),
                 resident * sysconf (_SC_PAGESIZE) };
    }

    std::chrono::steady_clock::time_point when;
    double processorSeconds;
    long residentBytes;
};

/** The engine on ALSA devices that stand for a sound server that is gone, or for one that never starts a stream. */
struct BrokenDevice : testing::Test
{
    BrokenDevice()
    {
        engine = std::make_unique<AudioEngine> (
            AudioEngine::Environment { .drivers = platform::createSoundDrivers(), .pianoFolder = {} });
        alsa = engine->driverNames().indexOf ("ALSA");
    }

    juce::String select (const juce::String& input) { return engine->selectDevice (alsa, input, "Gone"); }
    juce::String start() { return engine->start (48000.0, 256, 0, 1, false, {}); }

    /** Starts without waiting; the answer comes later, if at all. */
    void startSoon (std::optional<juce::String>& answer)
    {
        engine->start (48000.0, 256, 0, 1, false, {}, [&answer] (const juce::String& result) { answer = result; });
    }

    std::string waitForMessage()
    {
        juce::String message;
        EXPECT_TRUE (waitUntil ([&] { return (message = engine->pollStatus().message).isNotEmpty(); }));
        return message.toStdString();
    }

    /** Once "Never" has moved, its engine hears that a device came free. */
    void expectGivenBack()
    {
        EXPECT_TRUE (waitUntil (
            [&]
            {
                pcms.deliver();
                return engine->pollStatus().changed;
            }));
    }

    static inline const juce::String notResponding = utf8 ("Устройство или звуковой сервер не отвечает.");
    static inline const std::string stoppedMessage = "Аудиодрайвер остановлен. Встреча сохранена; проверьте устройства "
                                                     "и примените их явно.\n"
                                                     + notResponding.toStdString();

    const juce::ScopedJuceInitialiser_GUI messageLoop;
    const BrokenPcms pcms;
    std::unique_ptr<AudioEngine> engine;
    int alsa = -1;
};

TEST_F (BrokenDevice, OneThatRunsFarFasterThanRealTimeIsStoppedAndLeavesTheProcessIdle)
{
    ASSERT_EQ (select ("Gone"), "");
    ASSERT_EQ (start(), "");

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ (waitForMessage(), stoppedMessage);
    EXPECT_LT (std::chrono::steady_clock::now() - started, 3s);
    EXPECT_FALSE (engine->started());
    EXPECT_TRUE (waitUntil ([&] { return engine->pollStatus().changed; })) << "the lists must be read again";

    const auto before = Usage::now();
    std::optional<Usage> after;
    ASSERT_TRUE (waitUntil ([&] { return (after = Usage::now())->when - before.when >= 10s; }, 20s));

    const auto elapsed = std::chrono::duration<double> (after->when - before.when).count();
    EXPECT_LT ((after->processorSeconds - before.processorSeconds) / elapsed, 0.05);
    EXPECT_LT (after->residentBytes - before.residentBytes, 4 << 20);

    ASSERT_EQ (select ("Gone"), "") << "it can be chosen again";
}

TEST_F (BrokenDevice, OneWhoseFirstBlockNeverComesFailsAndIsGivenBackOnceItMoves)
{
    ASSERT_EQ (select ("Never"), "");
    EXPECT_EQ (start(), notResponding);
    EXPECT_FALSE (engine->started());
    EXPECT_EQ (start(), notResponding) << "still stuck";

    expectGivenBack();
    EXPECT_EQ (select ("Gone"), "");
}

/** The thread of the device waits to read from the pipe, which nothing answers. */
bool waitsForInput (pid_t thread)
{
    std::string where;
    std::ifstream ("/proc/self/task/" + std::to_string (thread) + "/wchan") >> where;
    return where.ends_with ("pipe_read"); // its name differs from one kernel to the next
}

TEST_F (BrokenDevice, OneThatGotStuckJustBeforeItsStopIsClosedOnceItMoves)
{
    ASSERT_EQ (select ("Never"), "");
    std::atomic<bool> feeding { true };
    std::thread feeder (
        [&]
        {
            for (; feeding; std::this_thread::sleep_for (1ms))
                pcms.deliver();
        });

    ASSERT_EQ (start(), "");
    const auto threads = platform::alsaThreads();
    ASSERT_EQ (threads.size(), 1u);
    ASSERT_TRUE (waitHoldingMessages ([&] { return engine->meters.cpuLoad > 0.0f; })) << "a block has been heard";

    // The stream stops; with no message run, its watchdog does not count a single check without a block.
    feeding = false;
    feeder.join();
    ASSERT_TRUE (waitHoldingMessages ([&] { return waitsForInput (*threads.begin()); }));
    engine->stop();
    EXPECT_FALSE (engine->started());
    EXPECT_TRUE (platform::hasDeviceJustGotStuck()) << "opening another would probably hang too";

    expectGivenBack();
}

TEST_F (BrokenDevice, CautionLastsForAsLongAsAnyDeviceMayBeStuck)
{
    const auto drivers = platform::createSoundDrivers();
    auto& driver = *drivers[(std::size_t) alsa];
    const std::unique_ptr<juce::AudioIODevice> quiet (driver.createDevice ("Gone", {})),
        stuck (driver.createDevice ("Gone", "Never"));
    ASSERT_TRUE (quiet != nullptr && stuck != nullptr);

    juce::BigInteger channels;
    channels.setRange (0, 2, true);
    ASSERT_EQ (quiet->open ({}, channels, 48000.0, 256), "");
    EXPECT_EQ (stuck->open (channels, channels, 48000.0, 256), notResponding);
    EXPECT_TRUE (platform::hasDeviceJustGotStuck());

    // Never started, the first is silent when it closes; it moves, so it is closed in the background at once. Opening
    // it again waits for that.
    quiet->close();
    ASSERT_EQ (quiet->open ({}, channels, 48000.0, 256), "");
    EXPECT_TRUE (platform::hasDeviceJustGotStuck()) << "the other one has not moved";

    EXPECT_TRUE (waitUntil (
        [&]
        {
            pcms.deliver();
            return ! platform::hasDeviceJustGotStuck();
        }));
}

TEST_F (BrokenDevice, ADeviceRefusedWhileAnotherMayBeStuckIsOfferedAgainOnceNoneMayBe)
{
    const auto drivers = platform::createSoundDrivers();
    auto& driver = *drivers[(std::size_t) alsa];
    struct Changes final : juce::AudioIODeviceType::Listener
    {
        void audioDeviceListChanged() override { ++count; }
        int count = 0;
    } changes;
    driver.addListener (&changes);

    const std::unique_ptr<juce::AudioIODevice> quiet (driver.createDevice ("Gone", {}));
    ASSERT_NE (quiet, nullptr);
    juce::BigInteger channels;
    channels.setRange (0, 2, true);

    // Closed before its first block, a device is feared for a moment, until it is seen to move.
    ASSERT_TRUE (waitHoldingMessages (
        [&]
        {
            if (quiet->open ({}, channels, 48000.0, 256).isNotEmpty())
                return false;

            quiet->close();
            return std::unique_ptr<juce::AudioIODevice> (driver.createDevice ("Gone", {})) == nullptr;
        }));
    ASSERT_EQ (changes.count, 0);

    EXPECT_TRUE (waitUntil ([&] { return changes.count > 0; })) << "nobody would ask for it again";
    driver.removeListener (&changes);
}

TEST_F (BrokenDevice, OneWhoseFirstBlockNeverComesKeepsNobodyWaiting)
{
    ASSERT_EQ (select ("Never"), "");
    std::optional<juce::String> answer;
    startSoon (answer);
    EXPECT_TRUE (engine->isStarting());

    // Posted before the device can have been given up, so handled before the answer unless the loop stood still.
    std::optional<bool> answeredFirst;
    juce::MessageManager::callAsync ([&] { answeredFirst = answer.has_value(); });

    ASSERT_TRUE (waitUntil ([&] { return answer.has_value(); }));
    EXPECT_EQ (answeredFirst, false);
    EXPECT_EQ (*answer, notResponding);
    EXPECT_FALSE (engine->isStarting() || engine->started());
}

TEST_F (BrokenDevice, AStartGivenUpWhileItsDeviceOpensNeverAnswersNorHoldsTheDeviceUp)
{
    ASSERT_EQ (select ("Never"), "");
    std::optional<juce::String> abandoned, next;
    startSoon (abandoned);
    engine->stop();
    EXPECT_FALSE (engine->isStarting());

    // The next start waits its turn behind the first, whose device then turns out to be stuck.
    startSoon (next);
    ASSERT_TRUE (waitUntil ([&] { return next.has_value(); }));
    EXPECT_EQ (*next, notResponding);
    EXPECT_FALSE (abandoned.has_value()) << "whose answer would have come first";

    expectGivenBack();
    EXPECT_EQ (select ("Never"), "") << "it can be chosen again";
}

TEST_F (BrokenDevice, AStartGivenUpOnceItsDeviceHasOpenedClosesIt)
{
    ASSERT_EQ (select ("Gone"), "");
    std::optional<juce::String> abandoned;
    startSoon (abandoned);

    // Its thread runs from the open on, at full speed on this device, for as long as the device stays open.
    ASSERT_TRUE (waitHoldingMessages ([] { return ! platform::alsaThreads().empty(); }));
    engine->stop();

    EXPECT_TRUE (waitUntil ([] { return platform::alsaThreads().empty(); }));
    EXPECT_FALSE (abandoned.has_value());
}

} // namespace
} // namespace corvane::test
