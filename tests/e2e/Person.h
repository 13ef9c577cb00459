#pragma once

#include "support/PrivateHome.h"
#include "support/SettingsFile.h"
#include "support/SoundServer.h"
#include "support/VirtualDisplay.h"

#include <juce_graphics/juce_graphics.h>

namespace corvane::test
{

/** Where things are in the window of a first run, which is 1440 x 940, from its top left corner. */
namespace Spot
{
using Point = juce::Point<int>;

// The header outside a meeting, and in one.
inline constexpr Point createMeeting { 1126, 48 }, joinByLink { 1264, 48 };
inline constexpr Point invite { 1094, 48 }, leave { 1391, 48 };

inline constexpr Point keysButton { 456, 48 };
inline constexpr Point invitationField { 100, 515 }; ///< on the meeting page
inline constexpr Point middleC { 728, 896 };
inline constexpr Point audioButton { 84, 924 }, devicesButton { 382, 924 };
} // namespace Spot

/** Somebody with an account of their own, who runs the real Corvane and works it with the mouse and the keyboard.
    Several can share a display, and with it the clipboard; each action first raises that person's window.
    What does not happen in time throws. */
class Person
{
public:
    /** Starts nothing yet. The display must outlive the person. */
    explicit Person (const VirtualDisplay&, const SettingsValues& settings = {});

    /** When the test has failed, leaves a picture of the window beside the test program. */
    ~Person();

    /** Settings that choose sinks of a sound server as this person's devices, in a format that it plays cleanly. */
    void plugIn (const SoundServer&, const std::string& headphones, const std::string& microphone = {});

    /** How to run any program in this account. Add to it and pass it to `startBy` or `runProgram`. */
    platform::ChildProcess::Options command (const std::string& program, std::vector<std::string> arguments = {}) const;

    /** Returns when the window is up and handles input. */
    void start (std::vector<std::string> arguments = {});
    void startBy (platform::ChildProcess::Options);

    /** Sends SIGTERM and returns the exit code. */
    int quit();
    int waitForExit();

    /** Returns when the program has handled it, as `releaseMouse` does. */
    void click (juce::Point<int>) const;
    void pressMouse (juce::Point<int>) const;
    void releaseMouse() const;
    /** By X keysym, such as "Return" or "ctrl+a". */
    void pressKey (const std::string& key) const;
    void type (const juce::String& text) const;

    /** The text of the field at that spot, by way of the clipboard. The program may lag behind: wait for the text. */
    juce::String readField (juce::Point<int>) const;
    juce::String clipboard() const;

    /** Returns when the program has dealt with what happened before. Brings its window to the front. */
    void waitUntilIdle() const;

    bool isWindowShown() const;
    juce::Image screenshot() const;
    /** On the display, without the frame. */
    juce::Rectangle<int> windowBounds() const;
    /** Runs an xdotool command that takes a window, such as "windowsize", on this person's. */
    juce::String commandWindow (const std::string& command, std::vector<std::string> arguments = {}) const;

    /** What the settings file holds now. */
    juce::String setting (juce::StringRef key) const { return readSetting (settingsFile, key); }
    /** The diagnostics logs: ".jsonl" while a meeting is attempted or runs, ".zip" afterwards. */
    juce::Array<juce::File> meetingLogs() const;
    /** All that the program has printed. */
    juce::String output() const;

    const PrivateHome home;
    const juce::File settingsFile = home.file (".config/Corvane/Corvane.settings");
    std::unique_ptr<platform::ChildProcess> process;

private:
    void raise() const;

    const VirtualDisplay& display;
    std::string window;
};

/** The ids of all processes that run in this account. */
std::vector<int> processesIn (const PrivateHome&);

} // namespace corvane::test
