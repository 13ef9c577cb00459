#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

/** The face of the plug-in window: its controls with their texts and places, and nothing of what they do. */
class PluginControls : public juce::Component
{
public:
    static constexpr int minWidth = 700, minHeight = 480;

    PluginControls();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The items of each box are in the order of what they stand for. */
    juce::ComboBox sourceBox, pluginBox, programBox;
    juce::TextButton scanButton, loadButton, removeButton, editorButton, saveButton, restartButton;
    juce::ToggleButton bypassToggle { "Bypass" };
    juce::Label informationLabel, helpLabel;
};

} // namespace corvane
