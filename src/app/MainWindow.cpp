#include "app/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/Text.h"
#include "ui/SecondaryWindow.h"
#include "ui/WindowPlacement.h"

namespace corvane
{
namespace
{
constexpr int minWidth = 960, minHeight = 600, maxWidth = 7680, maxHeight = 4320;
constexpr int menuHeight = 24;
} // namespace

MainWindow::MainWindow() : DocumentWindow (utf8 ("Corvane · ") + build::channel, Palette::background, allButtons, false)
{
    const auto preferred = content.getLocalBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display != nullptr ? display->userArea : preferred;

    setUsingNativeTitleBar (true);
    setMenuBar (&content, menuHeight);
    setContentNonOwned (&content, false);
    setResizable (true, false);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    centreWithSize (std::min (area.getWidth(), preferred.getWidth()),
                    std::min (area.getHeight(), preferred.getHeight()));

    // Only now, so that the window manager never hears of an earlier size.
    addToDesktop();
    restoreWindowPlacement (*this, content.savedWindowState());
    setVisible (true);
    setProgramIcon (*this);
}

MainWindow::~MainWindow()
{
    content.storeWindowState (getWindowStateAsString());

    // Leaving a meeting and closing the plug-ins take a moment, which nobody needs to watch.
    setVisible (false);
    setMenuBar (nullptr);
    clearContentComponent();
}

void MainWindow::openLink (const juce::String& link)
{
    if (link.isNotEmpty())
        content.openLink (link);
}

void MainWindow::present()
{
    setMinimised (false);
    toFront (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

/** While no control has the focus, keys come straight here. */
bool MainWindow::keyPressed (const juce::KeyPress& key)
{
    return content.keyPressed (key);
}

} // namespace corvane
