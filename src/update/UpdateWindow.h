#pragma once

#include "ui/SecondaryWindow.h"
#include "update/UpdateController.h"

namespace corvane
{

/** Shows what the update controller is doing, and lets the user check, download and install. Message thread only. */
class UpdateWindow final : public SecondaryWindow, private juce::Timer
{
public:
    /** While `isBusy` says so, which is during a meeting, nothing can be started. */
    UpdateWindow (juce::LookAndFeel&, std::shared_ptr<UpdateController>, std::function<bool()> isBusy,
                  std::function<void()> install);

    /** Self-test, for a controller that has found no release: the right buttons are enabled and nothing overlaps. */
    bool verifyLayout (bool busy);

private:
    void timerCallback() override;

    juce::Component content;
    juce::Label messageLabel, versionLabel;
    juce::TextEditor notesEditor;
    juce::TextButton checkButton, downloadButton, installButton, cancelButton;

    const std::shared_ptr<UpdateController> controller;
    const std::function<bool()> isBusy;
};

} // namespace corvane
