#include "ui/SecondaryWindow.h"

#include "core/Text.h"
#include "ui/EmbeddedResources.h"

namespace corvane
{
SecondaryWindow::SecondaryWindow (const juce::String& name, juce::LookAndFeel& look, int buttons,
                                  juce::Colour background)
    : DocumentWindow (utf8 ("Corvane · ") + name, background, buttons, false)
{
    setUsingNativeTitleBar (true);
    setLookAndFeel (&look);

    // Without a display there is no desktop to put it on.
    if (! juce::Desktop::getInstance().isHeadless())
        addToDesktop();
}

SecondaryWindow::~SecondaryWindow()
{
    setLookAndFeel (nullptr);
}

void SecondaryWindow::setFirstSize (int width, int height)
{
    if (isOnDesktop())
        centreWithSize (width, height);
    else
        setSize (width, height);
}

void SecondaryWindow::present()
{
    setVisible (true);

    if (isMinimised())
        setMinimised (false);

    toFront (true);
}

void SecondaryWindow::closeButtonPressed()
{
    setVisible (false);
}

void SecondaryWindow::visibilityChanged()
{
    DocumentWindow::visibilityChanged();

    // Not in the constructor: making a window resizable replaces the native one, which holds the icon.
    if (isVisible())
        setProgramIcon (*this);
}

void setProgramIcon (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        peer->setIcon (loadEmbeddedImage (programIconFileName));
}
} // namespace corvane
