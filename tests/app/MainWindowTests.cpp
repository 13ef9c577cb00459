#include "app/MainWindow.h"
#include "main/CommandIds.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{

// The menu bar serves whichever window is in front, the guide or the plug-ins as much as the lesson. Closing the main
// one would end the lesson, for everyone when hosting, so these belong to the window manager.
TEST (MainWindow, LeavesClosingMinimisingAndFullScreenToTheWindowManager)
{
    const test::VirtualDisplay display;
    const juce::ScopedJuceInitialiser_GUI gui;
    MainWindow window;
    auto& content = dynamic_cast<MainComponent&> (*window.getContentComponent());

    for (const auto id : { CommandIds::fullScreen, CommandIds::minimiseWindow, CommandIds::closeWindow })
    {
        EXPECT_FALSE (content.invoke (juce::ApplicationCommandTarget::InvocationInfo (id), false)) << id;
        EXPECT_TRUE (window.isOnDesktop() && window.isVisible());
        EXPECT_FALSE (window.isFullScreen());
        EXPECT_FALSE (window.isMinimised());
    }
}

} // namespace
} // namespace corvane
