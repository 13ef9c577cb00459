#pragma once

#include "core/Text.h"
#include "support/Components.h"
#include "support/VirtualDisplay.h"
#include "ui/MainLookAndFeel.h"

#include <gtest/gtest.h>

#include <ostream>

namespace juce
{
inline void PrintTo (const Rectangle<int>& rectangle, std::ostream* stream)
{
    *stream << rectangle.toString();
}
} // namespace juce

namespace corvane::test
{

/** For components that need no display. */
struct UiTest : testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    MainLookAndFeel look;
};

/** For real windows, with a real pointer and keyboard. */
struct WindowTest : testing::Test
{
    /** Shows the component as a borderless window, with the keyboard focus, away from the pointer. */
    void open (juce::Component& window)
    {
        display.xdotool ({ "mousemove", "1900", "1180" });
        window.addMouseListener (&pointer, true);
        window.addToDesktop (0);
        window.setVisible (true);

        // The window manager does not activate such a window unasked.
        waitUntilListed (window, "_NET_CLIENT_LIST", true);
        window.toFront (true);
        waitUntilListed (window, "_NET_ACTIVE_WINDOW", true);
        ASSERT_TRUE (waitUntil ([&] { return window.getPeer()->isFocused() && window.hasKeyboardFocus (true); }));
    }

    /** Waits for the window manager, which lags behind JUCE, to name a window in one of its properties, or not to. */
    static void waitUntilListed (juce::Component& window, const char* property, bool listed)
    {
        const auto id = "0x" + juce::String::toHexString (idOf (window));

        ASSERT_TRUE (waitUntil (
            [&]
            {
                window.getPeer()->isFocused(); // A round trip, which sends what Xlib has only buffered so far.
                return runProgram ({ "xprop", { "-root", property } }).output.contains (id) == listed;
            }))
            << property;
    }

    static std::uintptr_t idOf (juce::Component& window)
    {
        return reinterpret_cast<std::uintptr_t> (window.getWindowHandle());
    }

    /** Each of these returns when JUCE has handled the event. */
    void moveMouse (juce::Component& window, juce::Point<int> local)
    {
        display.xdotool ({ "mousemove", "--window", std::to_string (idOf (window)), std::to_string (local.x),
                           std::to_string (local.y) });
        ASSERT_TRUE (waitUntil ([&] { return pointer.position == window.localPointToGlobal (local); }));
    }

    void setMouseButton (bool down)
    {
        display.xdotool ({ down ? "mousedown" : "mouseup", "1" });
        ASSERT_TRUE (waitUntil ([&] { return pointer.down == down; }));
    }

    void drag (juce::Component& window, juce::Point<int> from, juce::Point<int> to)
    {
        moveMouse (window, from);
        setMouseButton (true);
        moveMouse (window, (from + to) / 2);
        moveMouse (window, to);
        setMouseButton (false);
    }

    void clickAt (juce::Component& window, juce::Point<int> local) { drag (window, local, local); }

    VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI gui;
    MainLookAndFeel look;

    /** The pointer as the windows under test have been told of it. */
    struct Pointer : juce::MouseListener
    {
        void mouseEnter (const juce::MouseEvent& event) override { follow (event); }
        void mouseMove (const juce::MouseEvent& event) override { follow (event); }
        void mouseDrag (const juce::MouseEvent& event) override { follow (event); }
        void mouseDown (const juce::MouseEvent&) override { down = true; }
        void mouseUp (const juce::MouseEvent&) override { down = false; }

        // Not the event's own position, which is relative to a component that may just have moved.
        void follow (const juce::MouseEvent& event) { position = event.source.getScreenPosition().roundToInt(); }

        juce::Point<int> position;
        bool down = false;
    } pointer;
};

} // namespace corvane::test
