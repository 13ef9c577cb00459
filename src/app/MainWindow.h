#pragma once

#include "main/MainComponent.h"

namespace corvane
{

/** The program's window: a `MainComponent` under its menu bar, placed where the last run left it. */
class MainWindow final : public juce::DocumentWindow
{
public:
    MainWindow();
    ~MainWindow() override;

    /** Fills the invitation fields, unless the link is empty. */
    void openLink (const juce::String& link);

    /** Raises the window with the keyboard focus, also when it is minimised. */
    void present();

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    MainComponent content { false };

    /** Serves every window of the program. */
    juce::TooltipWindow tooltips;
};

} // namespace corvane
