#pragma once

#include "ui/OneLineLabel.h"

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

    /** The latest message to the user, and the audio format and load. */
    juce::Label statusLabel, statisticsLabel;

    /** The meeting's connection, in a narrow box; its tooltip has the details. */
    OneLineLabel connectionLabel;
};

} // namespace corvane
