#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

/** The bar along the bottom of the main window. */
struct StatusBarControls
{
    StatusBarControls();

    /** Starts and stops local audio. */
    juce::TextButton audioButton;

    /** Offers the applications whose sound can be captured. */
    juce::TextButton playbackButton;

    /** Shown only while something clips. */
    juce::TextButton clipButton;

    juce::TextButton diagnosticsButton;

    /** The latest message to the user, the audio format and load, and the meeting's connection. */
    juce::Label statusLabel, statisticsLabel, connectionLabel;
};

} // namespace corvane
