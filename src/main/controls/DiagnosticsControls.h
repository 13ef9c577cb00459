#pragma once

#include "main/controls/ImmediateComboBox.h"

namespace corvane
{

/** The diagnostics page of the settings column. */
struct DiagnosticsControls
{
    DiagnosticsControls();

    juce::TextButton refreshButton, copyButton;

    /** The stored logs; an item's id is its index among the log files plus 1. */
    ImmediateComboBox meetingLogList;
    juce::Label logStatusLabel;

    juce::TextButton exportButton, markerButton, folderButton, removeButton;
    juce::TextEditor diagnosticsText;
};

} // namespace corvane
