#pragma once

#include "support/Programs.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

namespace corvane::test
{

/** A private X server with a window manager; DISPLAY names it while it lives. Throws when it cannot start.
    Create it before JUCE's ScopedJuceInitialiser_GUI, so that JUCE lets go of it first. */
class VirtualDisplay
{
public:
    explicit VirtualDisplay (int width = 1920, int height = 1200);
    ~VirtualDisplay();

    /** Runs xdotool on this display and returns what it printed, less the errors of windows that went away. */
    juce::String xdotool (const std::vector<std::string>& arguments) const;

private:
    TempFolder temp;
    std::unique_ptr<platform::ChildProcess> server, windowManager;
    std::optional<ScopedVariable> displayVariable;
    std::string name;
};

} // namespace corvane::test
