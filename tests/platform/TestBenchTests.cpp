/*
 * Tries the test rig itself: a tone played into a virtual sink must be recorded unchanged, and a
 * window must be found on the virtual display.
 */
#include "support/SoundServer.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Other tests read silence and absent windows as results, so the rig itself must be seen to work.
namespace corvane::test
{

TEST (TestBench, AToneCrossesASinkAtItsLevel)
{
    const SoundServer server;
    const auto player = server.playTone ("microphone", 440, 1000, 0.5);
    StereoSamples heard;

    // Early recordings may miss the tone or its steady part, so fresh ones are taken until both
    // channels fit.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            heard = server.record ("microphone", 300ms);
            return std::abs (steadyToneAmplitude (heard.left, 440) - 0.5) < 0.005
                   && std::abs (toneFrequency (heard.right) - 1000) < 0.1;
        }));
    // The right channel's 1000 Hz may reach the left one with at most a hundredth of its 0.5
    // level.
    EXPECT_LT (steadyToneAmplitude (heard.left, 1000), 0.005);
}

TEST (TestBench, AWindowOpensOnTheVirtualDisplay)
{
    // Comes before the GUI so that the display exists when JUCE connects, and goes after it.
    const VirtualDisplay display;
    const juce::ScopedJuceInitialiser_GUI gui;

    juce::DocumentWindow window ("Probe", juce::Colours::black, 0);
    window.centreWithSize (200, 200);
    window.setVisible (true);

    EXPECT_TRUE (waitUntil (
        [&] {
            return display.xdotool ({ "search", "--onlyvisible", "--name", "Probe" }).isNotEmpty();
        }));
}

} // namespace corvane::test
