#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane
{

/** An application command as it stands at one moment. */
struct Command
{
    Command (juce::CommandID, juce::String name, std::function<void()> action);

    /** Clicks a button, so the two always do the same and are enabled together. Without a name it takes the button's. */
    Command (juce::CommandID, juce::Button&, const juce::String& name = {});

    Command activeIf (bool condition) &&;
    Command tickedIf (bool condition) &&;

    juce::CommandID id;
    juce::String name;
    /** Empty for a command that nothing here handles. */
    std::function<void()> action;
    bool active = true, ticked = false;
};

using Commands = std::vector<Command>;

/** Undo, redo and the clipboard, for the text field that has the keyboard focus; all inactive without one. */
Commands textEditingCommands();

} // namespace corvane
