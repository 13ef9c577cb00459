/*
 * Holds a meeting over a JACK server that starts at 1024 frames, and checks that the user's 256 is
 * applied, that sound gets through, and that a later change to an unusable size stops the audio
 * but not the meeting.
 */
#include "MeetingFixture.h"

#include "support/JackServer.h"

namespace corvane::test
{
namespace
{

/** A server at 1024 frames, as a desktop's sound server runs, there before the window looks for it. */
struct JackAt1024
{
    const JackServer jack { { "--no-realtime", "-d", "dummy", "-p", "1024" } };
};

// Bases are built in the order they are listed, so JackAt1024 has to stay in front of Meetings.
struct JackMeetings : JackAt1024, Meetings
{
    JackMeetings()
        : Meetings (
            SettingsValues { { "driver", "JACK" }, { "input", "system" }, { "output", "system" }, { "buffer", "256" } })
    {
    }
};

TEST_F (JackMeetings, RunAtTheUsersSizeUntilTheServerTakesOneThatAMeetingCannotUse)
{
    ASSERT_NO_FATAL_FAILURE (hostWithGuest());
    EXPECT_TRUE (audioRuns());
    EXPECT_EQ (window.find<juce::ComboBox> ("Размер аудиобуфера").getText(), "256 samples");
    EXPECT_EQ (jackBlockSize(), "256");

    // A tone in the voice's input reaches the guest.
    const auto tone = startProgram ({ "jack_simple_client" });
    // Connecting fails until the client has registered its port, so it is tried again until it
    // succeeds.
    ASSERT_TRUE (waitUntil (
        [] {
            return runProgram ({ "jack_connect", { "jack_simple_client:output1", "Corvane:in_1" } }).exitCode == 0;
        }));
    EXPECT_TRUE (waitUntil ([&] { return hostAsSeenByGuest().sounding; }));

    // Another client changes the size for everyone, and 1024 is above the 512 that a meeting
    // allows.
    ASSERT_EQ (runProgram ({ "jack_bufsize", { "1024" } }).exitCode, 0);
    EXPECT_TRUE (shows ("Аудиодрайвер остановлен. Встреча сохранена; проверьте устройства и примените их явно.\n"
                        "Драйвер изменил формат: во встрече поддерживаются 48/44,1 кГц и буфер до 512 samples."))
        << "stopped because a meeting cannot use the size, not because the stream broke";
    EXPECT_FALSE (audioRuns());
    EXPECT_TRUE (shows ("Подключено: 1")) << "the meeting goes on";
}

} // namespace
} // namespace corvane::test
