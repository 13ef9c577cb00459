#pragma once

#include "ui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The base of every window but the main one: titled "Corvane · name", with a native title bar and the program's
    icon and look. Closing only hides it; the owner keeps it for the next request. Message thread only.

    A subclass sets its content, its size limits and its first size. The look-and-feel must outlive the window. */
class SecondaryWindow : public juce::DocumentWindow
{
public:
    /** `buttons` is a combination of `juce::DocumentWindow::TitleBarButtons`. The window starts hidden. */
    SecondaryWindow (const juce::String& name, juce::LookAndFeel&, int buttons = closeButton,
                     juce::Colour background = Palette::deepBackground);
    ~SecondaryWindow() override;

    /** Shows the window, also when it is minimised, and raises it with the keyboard focus. */
    void present();

    void closeButtonPressed() override;
    void visibilityChanged() override;

protected:
    /** Also centres the window. Unlike `centreWithSize`, it is safe without a display. */
    void setFirstSize (int width, int height);
};

/** Gives a window that is on the desktop the program's icon. */
void setProgramIcon (juce::Component& window);
} // namespace corvane
