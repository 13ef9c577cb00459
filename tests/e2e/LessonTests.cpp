/*
 * Runs two real instances of Corvane, teacher and student, side by side on one virtual display and
 * takes them through a whole meeting. Mouse and keys drive them; pixels, recorded sinks, the
 * clipboard, log files and exit codes show what they did. The steps build on each other: the
 * invitation copied from the teacher serves both of the student's joins, and the colour of the
 * empty gallery has to be sampled before anybody meets.
 */
#include "Person.h"

#include "support/MeetingServer.h"
#include "support/PrivateNetwork.h"
#include "ui/workspace/WorkspaceLayout.h"

#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{

// Before main(), while this is the only thread.
const bool hasPrivateNetwork = enterPrivateNetwork();

constexpr Spot::Point copyInvitation { 115, 423 }, metronomeButton { 654, 131 }, middleC { 722, 897 };

/** The user's own tile moves into this corner when somebody else's takes the middle. */
constexpr Spot::Point ownTileInCorner { 1396, 740 };

juce::Colour pixelAt (const Person& person, Spot::Point spot)
{
    return person.screenshot().getPixelAt (spot.x, spot.y);
}

/** The first run's layout, with the metronome open. */
juce::String layoutWithMetronome (const VirtualDisplay& display)
{
    // The smoke test run leaves a layout in the newcomer's settings. It is changed here and later
    // given to the student, whose program then starts with the metronome open.
    Person newcomer (display);
    runProgram (newcomer.command (builtProgram ("Corvane"), { "--smoke-test" }));

    WorkspaceLayout layout;
    EXPECT_TRUE (layout.parse (newcomer.setting ("workspaceLayoutV1")));
    layout.activate (false, WorkspacePanel::metronome);
    return layout.toJson();
}

} // namespace

TEST (Lesson, TwoProgramsMeetPlayTogetherAndPart)
{
    if (! hasPrivateNetwork)
        GTEST_SKIP() << "this user may not create a network namespace";

    const VirtualDisplay display (3000, 1100);
    const SoundServer sound ({ "teacher", "teacher_mic", "student", "student_mic" });
    const MeetingServer server;

    const auto loudness = [&] (const char* sink) { return peak (sound.record (sink, 1200ms).left); };
    const auto logsFinished = [] (const Person& person, int count)
    { return std::ranges::count (person.meetingLogs(), ".zip", &juce::File::getFileExtension) == count; };

    Person teacher (display, { { "server", server.url() } });
    Person student (display, { { "workspaceLayoutV1", layoutWithMetronome (display) } });
    teacher.plugIn (sound, "teacher", "teacher_mic");
    student.plugIn (sound, "student", "student_mic");

    // The windows are 1440 wide, so placing them at 0 and 1500 keeps them apart within the 3000
    // pixels, and neither covers the other in a screenshot.
    for (auto x = 0; auto* person : { &teacher, &student })
    {
        person->start();
        person->commandWindow ("windowmove", { std::to_string (x), "40" });
        ASSERT_TRUE (waitUntil ([&] { return std::abs (person->windowBounds().getX() - x) < 20; }));
        x += 1500;
    }

    const auto emptyGallery = pixelAt (teacher, ownTileInCorner);
    const auto seesSomebody = [&] (const Person& person) { return pixelAt (person, ownTileInCorner) != emptyGallery; };

    juce::String invitation;
    teacher.click (Spot::createMeeting);
    ASSERT_TRUE (waitUntil (
        [&]
        {
            // The click is repeated with each poll, since an early one may leave something else on
            // the clipboard.
            teacher.click (copyInvitation);
            invitation = teacher.clipboard();
            return invitation.startsWith (juce::String (server.url()) + "/#room=");
        }));

    const auto studentJoins = [&]
    {
        // A second start hands the invitation to the program that is already running; Return in
        // the invitation field then joins.
        runProgram (student.command (builtProgram ("Corvane"), { invitation.toStdString() }));
        student.click (Spot::invitationField);
        student.pressKey ("Return");
        return waitUntil ([&] { return seesSomebody (teacher) && seesSomebody (student); });
    };
    ASSERT_TRUE (studentJoins());

    // A voice arrives less the mix's headroom and the headphones' 12 dB, and does not come back to its speaker.
    for (const auto& [speaker, listener, hertz] :
         { std::tuple ("teacher", "student", 440), { "student", "teacher", 660 } })
    {
        const auto voice = sound.playTone (speaker + std::string ("_mic"), hertz, 0, 0.4);
        const auto levelIn = [&] (const char* sink)
        { return steadyToneAmplitude (sound.record (sink, 500ms).left, hertz); };

        // 0.4 * 0.35 * 0.251 is about 0.0351, so levels from about 0.0321 to 0.0381 pass. The 12
        // dB are the factor 0.251.
        EXPECT_TRUE (waitUntil ([&] { return std::abs (levelIn (listener) - 0.4 * 0.35 * 0.251) < 0.003; }, 60s))
            << listener;
        EXPECT_LT (levelIn (speaker), 0.002);
    }

    teacher.pressMouse (middleC);
    EXPECT_TRUE (waitUntil ([&] { return pixelAt (student, middleC) == juce::Colour (0xffc4b1f8); }));
    teacher.releaseMouse();

    constexpr auto quiet = 0.001f, click = 0.005f;
    // Remains of the tones or of the piano note would otherwise pass for the metronome.
    ASSERT_TRUE (waitUntil ([&] { return loudness ("teacher") < quiet && loudness ("student") < quiet; }));

    // The button does nothing until the two clocks agree.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            student.click (metronomeButton);
            return waitUntil ([&] { return loudness ("teacher") > click && loudness ("student") > click; }, 10s);
        },
        60s));

    student.click (Spot::leave);
    ASSERT_TRUE (waitUntil ([&] { return logsFinished (student, 1) && ! seesSomebody (teacher); }));
    ASSERT_TRUE (studentJoins());

    // Ending the meeting for everyone has to be confirmed, in a window of its own.
    const auto windowCount = [&]
    {
        return juce::StringArray::fromLines (
                   display.xdotool ({ "search", "--onlyvisible", "--pid", std::to_string (teacher.process->id()) }))
            .size();
    };
    teacher.click (Spot::leave);
    ASSERT_TRUE (waitUntil ([&] { return windowCount() > 1; }));
    EXPECT_TRUE (waitUntil (
        [&]
        {
            teacher.pressKey ("Return");
            return logsFinished (teacher, 1);
        }));
    // The student clicks nothing here: a second finished log and the empty corner show that the
    // teacher's decision ended the meeting for both.
    EXPECT_TRUE (waitUntil ([&] { return logsFinished (student, 2) && ! seesSomebody (student); }));

    EXPECT_EQ (teacher.quit(), 0);
    EXPECT_EQ (student.quit(), 0);
}

} // namespace corvane::test
