/*
 * Runs the built Corvane program with --verify-layout as a child process and judges it by its exit
 * code, its log and the files it leaves behind. verifyLayout starts a run inside a given folder,
 * and logIn reads the log that the run wrote there. The LayoutSelfTest cases cover passing runs
 * with snapshots and failing ones that exit with 4. The SettingsRoundTrip cases also pass a phase
 * through an environment variable, and prepareFolder has to set up their folder and its marker
 * before the run.
 */
#include "Person.h"

#include "core/Json.h"
#include "core/Text.h"
#include "ui/workspace/WorkspaceLayout.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace corvane::test
{
namespace
{
using testing::HasSubstr;

/** Runs the self-test in a folder and returns its exit code. */
int verifyLayout (const Person& person, const juce::File& folder, const std::string& settingsPhase,
                  std::vector<std::string> arguments = {})
{
    arguments.insert (arguments.begin(), "--verify-layout");
    auto command = person.command (builtProgram ("Corvane"), std::move (arguments));
    // The log, the reports and a relative path such as new/pictures are looked up in this folder
    // afterwards, so the run has to start in it.
    command.workingFolder = folder.getFullPathName().toStdString();
    command.environment["CORVANE_SETTINGS_TEST_PHASE"] = settingsPhase;
    return runProgram (command, 280s).exitCode;
}

// A log that was never written reads as an empty string, so a text check on it fails instead of
// throwing.
std::string logIn (const juce::File& folder)
{
    return folder.getChildFile ("corvane-layout-check.log").loadFileAsString().toStdString();
}

// An ASSERT in here returns from this helper alone, so a caller that adds steps after it must
// check for fatal failures itself.
void expectPassWithSnapshots (const Person& person)
{
    const auto& folder = person.home.folder();
    // A settings file that does not exist reads as empty, so a run that creates one with content
    // fails the comparison below as well.
    const auto settingsBefore = person.settingsFile.loadFileAsString();

    // Nothing here creates new or pictures, so the run has to make both levels itself.
    ASSERT_EQ (verifyLayout (person, folder, "", { "--snapshots", "new/pictures" }), 0) << logIn (folder);
    EXPECT_THAT (logIn (folder), HasSubstr ("Windows qhd-175-solfege 1462x750 native peer scale=1.75 PASS"));
    EXPECT_THAT (logIn (folder), HasSubstr ("PASS: verify-layout"));
    EXPECT_EQ (person.settingsFile.loadFileAsString(), settingsBefore);

    const auto pictures = folder.getChildFile ("new/pictures");
    // Counts direct children only. The number is exact and has to change along with the set of
    // pictures that the self-test writes.
    EXPECT_EQ (pictures.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 102);
    // An unreadable picture loads as a null image of width 0, so this check covers the decoding
    // too.
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (pictures.getChildFile ("windows-fhd-125-vocal.png")).getWidth(), 1920);
}

TEST (LayoutSelfTest, PassesOnAFirstRunWithoutSoundDevices)
{
    const VirtualDisplay display;
    // The temporary Person lives until the end of this statement, which covers the whole check.
    expectPassWithSnapshots (Person (display));
}

TEST (LayoutSelfTest, PassesWithSoundDevicesAndAUsersOwnSettings)
{
    const VirtualDisplay display;
    const SoundServer sound;
    // The helper compares this file before and after the run, so the self-test must neither fail
    // because of these values nor replace them.
    Person person (display, { { "voiceDriver", "ALSA" },
                              { "voiceInput", SoundServer::inputName ("headphones") },
                              { "studioView", "1" },
                              { "studioMixerVisible", "0" },
                              { "voiceMuted", "1" },
                              { "metronomeDisabled", "1" },
                              { "voiceGate.enabled", "1" },
                              { "voiceAutoGain.mode", "1" } });
    person.plugIn (sound, "headphones", "microphone");
    expectPassWithSnapshots (person);
}

TEST (LayoutSelfTest, FailsWhenItCannotWriteItsSnapshots)
{
    const VirtualDisplay display;
    const Person person (display);
    const auto& folder = person.home.folder();
    // A plain file of this name makes it impossible to create a folder beneath it. The log is
    // still written, as it goes to the working folder.
    person.home.file ("taken").create();

    EXPECT_EQ (verifyLayout (person, folder, "", { "--snapshots", "taken/pictures" }), 4);
    EXPECT_THAT (logIn (folder), HasSubstr ("FAIL checkpoint: update window bounds"));
    EXPECT_THAT (logIn (folder), HasSubstr ("FAIL: verify-layout"));
}

TEST (LayoutSelfTest, SaysSoWhenThereIsNoDisplay)
{
    const PrivateHome home;
    // Started without a Person, since a Person is built on a VirtualDisplay and this case must
    // have none.
    const auto result = runProgram ({ .program = builtProgram ("Corvane"),
                                      .arguments = { "--verify-layout" },
                                      .environment = home.environment(),
                                      .workingFolder = home.path() });

    EXPECT_EQ (result.exitCode, 4);
    EXPECT_THAT (logIn (home.folder()), HasSubstr ("needs a display"));
}

class SettingsRoundTrip : public testing::Test
{
protected:
    // Deletes the folder first, because cases that share a suffix use the same path and would
    // otherwise see each other's logs and settings.
    juce::File prepareFolder (const juce::String& suffix, const juce::String& marker) const
    {
        const auto folder = person.home.file ("corvane-settings-" + suffix);
        folder.deleteRecursively();
        folder.createDirectory();
        folder.getChildFile (".corvane-settings-test").replaceWithText (marker);
        return folder;
    }

    // Serves as both folder suffix and marker. The two have to agree, and the last test shows that
    // capitals are refused even when they do.
    const juce::String token = "0123456789abcdef0123456789abcdef";
    const VirtualDisplay display;
    // Built from display, so it has to be declared after it.
    const Person person { display };
};

TEST_F (SettingsRoundTrip, ReadsBackAllThatWasWritten)
{
    const auto folder = prepareFolder (token, token);
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Both read runs
    // write settings-read.json, so each text is loaded before the next run replaces it.
    const auto reportOf = [&] (const std::string& phase)
    {
        EXPECT_EQ (verifyLayout (person, folder, phase), 0) << phase;
        return folder.getChildFile ("settings-" + phase + ".json").loadFileAsString();
    };

    // Has to come before the write phase, while the folder holds nothing but its marker.
    const auto defaults = juce::JSON::parse (reportOf ("read"));
    const auto written = reportOf ("write");
    // Each phase is a process of its own, so equal texts mean that the values came back from disk
    // and not from memory.
    EXPECT_EQ (reportOf ("read").toStdString(), written.toStdString());
    EXPECT_FALSE (person.settingsFile.exists());

    const auto report = juce::JSON::parse (written);
    ASSERT_TRUE (report.isObject());
    EXPECT_EQ (report["displayName"].toString(), utf8 ("R04 · Корване"));
    EXPECT_EQ (report["ui.workspaceProfile"].toString(), utf8 ("R05 · Моя студия"));

    // Two reports of defaults would match too.
    for (const auto* key : { "lessonRole", "avatar", "studioKeyboardVisible", "studioMixerVisible", "metronomeDisabled",
                             "masterGainDb", "clickAutoGain.mode", "instrumentGate.lookahead", "voiceGate.attack" })
        EXPECT_NE (report[key].toString(), defaults[key].toString()) << key;

    // A key with a counterpart under "ui." must agree with it: masterGainDb is compared with
    // ui.masterGainDb if both are reported. Keys without one are skipped.
    for (const auto& [key, value] : report.getDynamicObject()->getProperties())
        if (const juce::Identifier twin ("ui." + key.toString()); report.hasProperty (twin))
            EXPECT_NEAR (double (report[twin]), double (value), 0.001) << key.toString();
}

TEST_F (SettingsRoundTrip, ReportsInJsonWhateverAProfileIsCalled)
{
    const auto folder = prepareFolder (token, token);
    // A profile's name holds any character but a line break or a tab, and is at most 32 characters long.
    juce::String controls ("A");

    // Runs through 1 to 0x1f, jumps to 0x7f and ends at 0x80. Without tab, line feed and carriage
    // return that is 29 characters, or 31 with the A and Z around them, which fits the limit of
    // 32.
    for (juce::juce_wchar c = 1; c <= 0x7f; c = c == 0x1f ? 0x7f : c + 1)
        if (! juce::String ("\t\n\r").containsChar (c))
            controls += juce::String::charToString (c);

    WorkspaceLayout layout;
    ASSERT_TRUE (layout.saveAs (controls + "Z"));
    addSettings (folder.getChildFile ("Corvane.settings"), { { "workspaceLayoutV1", layout.toJson() } });

    ASSERT_EQ (verifyLayout (person, folder, "read"), 0) << logIn (folder);
    const auto text = folder.getChildFile ("settings-read.json").loadFileAsString().toStdString();
    // With exceptions off, invalid JSON gives a discarded value that is no object, so the next
    // check can print the text.
    const auto report = nlohmann::json::parse (text, nullptr, false);
    ASSERT_TRUE (report.is_object()) << text;
    juce::var ours;
    EXPECT_TRUE (parseJsonBytes (text, ours, 16));
    const auto& profiles = report["workspaceLayout"]["profiles"];
    EXPECT_TRUE (
        std::ranges::any_of (profiles, [&] (const auto& p) { return p["name"] == (controls + "Z").toStdString(); }))
        << text;
}

TEST_F (SettingsRoundTrip, LeavesAFolderThatWasNotPreparedForItAlone)
{
    // Each case breaks one condition: a marker with other digits, a marker one character too long,
    // a token in capitals, and a phase that is neither read nor write.
    const struct
    {
        juce::String suffix, marker;
        std::string phase;
    } cases[] { { token, token.replaceCharacter ('0', '1'), "write" },
                { token, token + "0", "write" },
                { token.toUpperCase(), token.toUpperCase(), "write" },
                { token, token, "erase" } };

    for (const auto& [suffix, marker, phase] : cases)
    {
        SCOPED_TRACE (suffix + " " + marker + " " + phase);
        const auto folder = prepareFolder (suffix, marker);

        EXPECT_EQ (verifyLayout (person, folder, phase), 4);
        // A third entry would be settings or a report written in spite of the refusal.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "the marker and the log";
        EXPECT_FALSE (person.settingsFile.exists());
    }
}
} // namespace
} // namespace corvane::test
