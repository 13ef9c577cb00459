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
    /** Shows the component as a window of its own, with the keyboard focus, away from the pointer. */
    void open (juce::Component& window)
    {
        window.setTopLeftPosition (40, 40);
        window.addMouseListener (&pointer, true);
        window.addToDesktop (0);
        window.setVisible (true);
        display.xdotool ({ "mousemove", "0", "0" });

        ASSERT_TRUE (waitUntil (
            [&]
            {
                window.toFront (true);
                return window.getPeer()->isFocused();
            }));
    }

    /** Each of these returns when JUCE has handled the event. */
    void moveMouse (juce::Component& window, juce::Point<int> local)
    {
        const auto target = window.localPointToGlobal (local);
        display.xdotool ({ "mousemove", std::to_string (target.x), std::to_string (target.y) });
        ASSERT_TRUE (waitUntil ([&] { return pointer.position == target; }));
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
