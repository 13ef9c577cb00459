/*
 * Starts the built programs the way a user does, by command line, link, xdg-open or run script,
 * and checks exit codes, files, stored settings and the window. runCorvane waits for a run to end,
 * while a started Person keeps a window open for the steps that follow. That window belongs to
 * another process, so its changes are polled with waitUntil. Settings that are saved on closing
 * are compared after quit has returned.
 */
#include "Person.h"

#include "core/Json.h"
#include "support/MeetingServer.h"
#include "support/TestPlugins.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace corvane::test
{
namespace
{
// A filler of 'a' gives 32 times a for both room and key, so the text in the field tells which
// link arrived last.
juce::String roomAndKey (char filler)
{
    // The parentheses matter: with braces this would be a string of two characters, the one with
    // code 32 and the filler.
    const std::string token (32, filler);
    return "room=" + token + "&key=" + token;
}

// The home is the working folder too, so a relative name such as report.json ends up inside it.
RunResult runCorvane (const PrivateHome& home, std::vector<std::string> arguments)
{
    return runProgram ({ .program = builtProgram ("Corvane"),
                         .arguments = std::move (arguments),
                         .environment = home.environment(),
                         .workingFolder = home.path() });
}

juce::File desktopEntry (const PrivateHome& home)
{
    return home.file (".local/share/applications/corvane.desktop");
}

TEST (Tools, WorkWithoutADisplayAndLeaveNoTrace)
{
    const PrivateHome home;
    const auto effect = testBundle ("TestEffect").getFullPathName().toStdString();
    // These 220000 characters are longer than a report. If the program wrote over them without
    // truncating, the old tail would remain and the check for the closing brace would fail.
    home.file ("report.json").replaceWithText (juce::String::repeatedString ("an older, longer file ", 10000));

    // All cases share one home, and the checks after the loop look at what they left together. In
    // the last case the link comes first, and the option behind it must not be obeyed.
    const std::pair<std::vector<std::string>, int> cases[] {
        { { "--diagnostics", "report.json" }, 0 },
        { { "--diagnostics" }, 2 },
        { { "--diagnostics", "missing/report.json" }, 3 },
        { { "--scan-plugin", "VST3", effect, home.path ("types.xml") }, 0 },
        { { "--scan-plugin", "VST3", home.path ("missing.vst3"), home.path ("none.xml") }, 2 },
        { { "--scan-plugin", "LV9", effect, home.path ("none.xml") }, 3 },
        { { "corvane://join", "--diagnostics", "smuggled.json" }, EXIT_FAILURE }, // wants a window
    };

    for (const auto& [arguments, exitCode] : cases)
        EXPECT_EQ (runCorvane (home, arguments).exitCode, exitCode) << testing::PrintToString (arguments);

    const auto text = home.file ("report.json").loadFileAsString();
    const auto report = juce::JSON::parse (text);
    EXPECT_TRUE (report["audio"].isArray());
    EXPECT_EQ (report["version"], "0.5.17");
    // The length of a full SHA-1 commit id in hexadecimal.
    EXPECT_EQ (report["sourceCommit"].toString().length(), 40);
    EXPECT_TRUE (text.startsWith ("{\r\n") && text.endsWith ("\r\n}"));

    EXPECT_THAT (home.file ("types.xml").loadFileAsString().toStdString(), testing::HasSubstr ("TestEffect"));
    EXPECT_FALSE (home.file ("smuggled.json").exists());
    EXPECT_FALSE (home.file (".config/Corvane").exists() || desktopEntry (home).exists());
}

TEST (Tools, TheDiagnosticsAreJsonWhateverTheDevicesAreCalled)
{
    const PrivateHome home;
    std::string name = "Odd", description = "Odd";

    // A line break would end the name.
    for (int c = 1; c <= 0x7f; c = c == 0x1f ? 0x7f : c + 1)
        if (c != '\n')
        {
            // The same character goes raw into the expected name and as an octal escape into the
            // configuration: 1 becomes \001 and 0x7f becomes \177.
            name += (char) c;
            description += juce::String::formatted ("\\%03o", c).toStdString();
        }

    // ALSA reads this file from the home folder, and the hint puts the device on its list, so no
    // hardware is needed.
    home.file (".asoundrc")
        .replaceWithText ("pcm.odd { type null; hint { show on; description \"" + description + "\" } }\n");

    ASSERT_EQ (runCorvane (home, { "--diagnostics", "report.json" }).exitCode, 0);
    const auto text = home.file ("report.json").loadFileAsString().toStdString();
    const auto report = nlohmann::json::parse (text, nullptr, false);
    ASSERT_TRUE (report.is_object()) << text;
    juce::var ours;
    EXPECT_TRUE (parseJsonBytes (text, ours, 4));

    // Expects ALSA to be the first driver reported. An empty list makes at throw, which also fails
    // the test.
    const auto& alsa = report["audio"].at (0);
    EXPECT_EQ (alsa["driver"], "ALSA");
    EXPECT_THAT (alsa["outputs"], testing::Contains (name));
}

TEST (Start, TheSmokeTestReplacesADamagedSettingsFileAndRegistersNothing)
{
    const VirtualDisplay display;
    const Person user (display);
    // Creates the parent folders as well, which a fresh home does not have yet.
    ASSERT_TRUE (user.settingsFile.create());
    // The XML breaks off inside a value. The tempo must then come out as the default 120, not as a
    // salvaged 9.
    ASSERT_TRUE (user.settingsFile.replaceWithText ("<PROPERTIES><VALUE name=\"tempo\" val=\"9"));

    EXPECT_EQ (runCorvane (user.home, { "--smoke-test" }).exitCode, 0);
    EXPECT_EQ (user.setting ("tempo").getIntValue(), 120);
    EXPECT_TRUE (user.setting ("workspaceWindow").isNotEmpty());
    EXPECT_FALSE (desktopEntry (user.home).exists());
}

TEST (Start, LinksFillTheRunningWindowAndJoinNothing)
{
    const VirtualDisplay display;
    // The user's server differs from the one in the links, so the last check can tell whether a
    // link has overwritten it.
    Person user (display, { { "server", "https://mine.test" } });

    // The server is percent-encoded to fit into the fragment, and the field has to show it
    // decoded, in front of the room and key.
    const auto link = [] (char filler)
    { return ("corvane://join#" + roomAndKey (filler) + "&server=https%3A%2F%2Ftheirs.test").toStdString(); };
    const auto fieldHolds = [&] (char filler)
    {
        return waitUntil (
            [&] { return user.readField (Spot::invitationField) == "https://theirs.test/#" + roomAndKey (filler); });
    };

    user.start ({ link ('a') });
    EXPECT_TRUE (fieldHolds ('a'));

    // Minimised first, so that the window's return can only be due to the next link.
    user.commandWindow ("windowminimize");
    ASSERT_TRUE (waitUntil ([&] { return ! user.isWindowShown(); }));
    // This second process has to hand its link over and end with 0, while the first window stays
    // and shows it.
    EXPECT_EQ (runCorvane (user.home, { link ('b') }).exitCode, 0);
    EXPECT_TRUE (waitUntil ([&] { return user.isWindowShown(); }));
    EXPECT_TRUE (fieldHolds ('b'));

    // xdg-open is given no program, so it has to find the handler registered for the corvane
    // scheme.
    EXPECT_EQ (runProgram (user.command ("xdg-open", { link ('c') })).exitCode, 0);
    EXPECT_TRUE (fieldHolds ('c'));

    EXPECT_EQ (user.quit(), 0);
    EXPECT_TRUE (user.meetingLogs().isEmpty());
    EXPECT_EQ (user.setting ("server"), "https://mine.test");
}

TEST (Start, APianoKeySoundsOnceAudioIsOn)
{
    const VirtualDisplay display;
    const SoundServer sound;
    Person user (display);
    user.plugIn (sound, "headphones");
    user.start();
    user.click (Spot::audioButton);

    // Audio takes a while to start, so the key is pressed anew for each try and released before
    // the recording is judged.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            user.pressMouse (Spot::middleC);
            const auto heard = sound.record ("headphones", 400ms).left;
            user.releaseMouse();
            // Middle C is at 261.6 Hz and the D above it at 293.7 Hz. With 0.002 measured at D, C
            // has to exceed 0.008, so broadband noise does not pass as the note.
            return toneAmplitude (heard, 261.6) > std::max (0.0002, 4.0 * toneAmplitude (heard, 293.7));
        }));
}

TEST (Restart, TheWindowAndItsLayoutComeBack)
{
    const VirtualDisplay display;
    Person user (display);
    user.start();

    user.click (Spot::keysButton);
    // Waits for the stored value, so the click is known to have taken effect before the window is
    // moved.
    ASSERT_TRUE (waitUntil ([&] { return user.setting ("studioKeyboardVisible") == "0"; }));

    user.commandWindow ("windowsize", { "1200", "700" });
    user.commandWindow ("windowmove", { "300", "200" });
    ASSERT_TRUE (
        waitUntil ([&] { return user.windowBounds().getWidth() == 1200 && user.windowBounds().getY() >= 200; }));
    // The bounds taken next are the reference for both restarts, so the window has to have
    // settled.
    user.waitUntilIdle();
    const auto placed = user.windowBounds();

    // Twice, because a frame counted once too often makes the window creep.
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ (user.quit(), 0);
        user.start();
        EXPECT_EQ (user.windowBounds().toString(), placed.toString());
    }

    user.pressKey ("alt+F4");
    EXPECT_EQ (user.waitForExit(), 0);
    EXPECT_EQ (user.setting ("studioKeyboardVisible"), "0");
}

TEST (Restart, AWindowFromALostDisplayComesBackWhole)
{
    const VirtualDisplay display (1366, 768);
    // The bounds start at x = 5000 and measure 2400 by 1300, so on a display of 1366 by 768 the
    // window has to be both moved and shrunk.
    Person user (display, { { "workspaceWindow", "5000 300 2400 1300 frame 20 1 5 1" } });
    user.start();
    EXPECT_TRUE (waitUntil ([&] { return juce::Rectangle (1366, 768).contains (user.windowBounds()); }))
        << user.windowBounds().toString();
}

TEST (RunScript, ANewcomerCanHostAtOnceAndQuittingLeavesNothingRunning)
{
    const VirtualDisplay display;
    const SoundServer sound;
    Person user (display);

    const auto server = juce::String (MeetingServer().url()); // gone again, so its port is free
    auto run = user.command (CORVANE_SOURCE_DIR "/scripts/run", { "--smoke-test" });
    run.environment["CORVANE_BIN"] = builtProgram ({});
    // Takes what follows the last colon: a URL ending in :4321 gives 4321.
    run.environment["CORVANE_SERVER_PORT"] = server.fromLastOccurrenceOf (":", false, false).toStdString();

    ASSERT_EQ (runProgram (run).exitCode, 0);
    EXPECT_EQ (user.setting ("server"), server);

    // The same command without the option now opens a lasting window. The smoke test before it has
    // already stored the server's address.
    run.arguments.clear();
    user.plugIn (sound, "headphones");
    user.startBy (run);
    user.click (Spot::createMeeting);
    ASSERT_TRUE (waitUntil ([&] { return user.readField (Spot::invitationField).startsWith (server + "/#room="); }));

    EXPECT_EQ (user.quit(), 0);
    // The script's meeting server has to end along with the window, which may take a moment after
    // quit has returned.
    EXPECT_TRUE (waitUntil ([&] { return processesIn (user.home).empty(); }));
}
} // namespace
} // namespace corvane::test
