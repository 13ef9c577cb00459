/*
 * Checks that a clipboard request already sitting in Xlib's own queue, where the connection no
 * longer signals it, still gets its answer.
 */
#include "platform/WindowEvents.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

// Must precede the JUCE header, which then brings in the X11 declarations used below.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{

TEST (WindowEvents, APasteRequestThatXlibReadAheadIsStillAnswered)
{
    const VirtualDisplay virtualDisplay;
    const juce::ScopedJuceInitialiser_GUI gui;
    const TempFolder temp;

    auto& x = *juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::SystemClipboard::copyTextToClipboard ("invitation");
    // Sends the clipboard claim to the server before xclip starts, and discards the events queued
    // so far.
    x.xSync (display, True);

    const auto paster = startProgram (
        { .program = "xclip", .arguments = { "-out", "-selection", "clipboard" }, .outputFile = temp.path ("pasted") });

    // XSync moves arriving events into Xlib's queue without handling them, which strands the
    // request on purpose. The loop also ends if xclip gives up.
    while (x.xEventsQueued (display, QueuedAlready) == 0 && paster->isRunning())
        x.xSync (display, False);

    // As the program's timer does, again and again: answering one request can strand the next.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            platform::pickUpStrandedWindowEvents();
            return temp.file ("pasted").loadFileAsString() == "invitation";
        }));
}

} // namespace corvane::test
