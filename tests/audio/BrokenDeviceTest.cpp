#include "audio/AudioEngine.h"
#include "core/Text.h"
#include "platform/SoundDrivers.h"
#include "support/TempFolder.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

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
        mkfifo (fifo.c_str(), 0600);
        silentWriter = open (fifo.c_str(), O_RDWR | O_NONBLOCK); // it opens as a stream does, and never sends a byte
        juce::File ("~/.asoundrc")
            .replaceWithText (
                // What a sound server's plug-in does once its server has gone: it returns at once, for ever.
                "pcm.gone { type null; hint { show on; description \"Gone\" } }\n"
                // A capture device whose first block never comes: nobody writes into its pipe.
                "pcm.never { type file; slave.pcm \"null\"; file \"/dev/null\"; infile \""
                    + fifo + "\"; format \"raw\"; hint { show on; description \"Never\" } }\n",
                false, false, "\n");
        engine = std::make_unique<AudioEngine> (
            AudioEngine::Environment { .drivers = platform::createSoundDrivers(), .pianoFolder = {} });
        alsa = engine->driverNames().indexOf ("ALSA");
    }

    juce::String select (const juce::String& input) { return engine->selectDevice (alsa, input, "Gone"); }
    juce::String start() { return engine->start (48000.0, 256, 0, 1, false, {}); }

    std::string waitForMessage()
    {
        juce::String message;
        EXPECT_TRUE (waitUntil ([&] { return (message = engine->pollStatus().message).isNotEmpty(); }));
        return message.toStdString();
    }

    ~BrokenDevice() override { close (silentWriter); }

    static inline const juce::String notResponding = utf8 ("Устройство или звуковой сервер не отвечает.");
    static inline const std::string stoppedMessage = "Аудиодрайвер остановлен. Встреча сохранена; проверьте устройства "
                                                     "и примените их явно.\n"
                                                     + notResponding.toStdString();

    const juce::ScopedJuceInitialiser_GUI messageLoop;
    const TempFolder temp;
    const std::string fifo = temp.path ("pipe");
    int silentWriter = -1;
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

    // The stream delivers at last.
    const std::vector<char> frames (4096);
    EXPECT_TRUE (waitUntil (
        [&]
        {
            [[maybe_unused]] const auto written = write (silentWriter, frames.data(), frames.size());
            return engine->pollStatus().changed;
        }));
    EXPECT_EQ (select ("Gone"), "");
}

} // namespace
} // namespace corvane::test
