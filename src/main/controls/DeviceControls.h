#pragma once

#include "main/controls/ImmediateComboBox.h"
#include "ui/SteadySlider.h"

namespace corvane
{

/** The devices page of the settings column. The lists start empty, except for the MIDI sounds. */
struct DeviceControls
{
    DeviceControls();

    /** Starts local audio, or stops it so that the devices can be changed. */
    juce::TextButton applyButton;

    /** Says what to do next, or why the last attempt failed. */
    juce::Label deviceHintLabel;

    juce::ComboBox driverBox, inputBox, outputBox, rateBox, bufferBox;

    /** Id 1 of the driver box means that the microphone is a channel of the main input. */
    juce::ComboBox microphoneDriverBox, microphoneDeviceBox;

    /** Id 1 means no channel; channel n, counted from 0, has the id n + 2. */
    juce::ComboBox voiceChannelBox, instrumentChannelBox;

    ImmediateComboBox instrumentSourceBox;
    juce::ToggleButton stereoToggle;

    ImmediateComboBox midiBox;
    juce::TextButton reconnectMidiButton;

    /** An item's id is the engine's MIDI sound plus 1. */
    ImmediateComboBox midiSoundBox;
    juce::Label midiSoundLabel;

    juce::TextButton testOutputButton;

    /** Reveals the two controls below. */
    juce::ToggleButton advancedToggle;
    juce::TextButton driverPanelButton;
    SteadySlider calibrationSlider;
};

} // namespace corvane
