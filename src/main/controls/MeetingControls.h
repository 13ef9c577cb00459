#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

/** The meeting page of the settings column, and the header's button that leaves the meeting. */
struct MeetingControls
{
    MeetingControls();

    /** The ids of the role box, which are also what the settings file stores. */
    enum RoleId
    {
        musicianId = 1,
        teacherId = 2,
        studentId = 3
    };

    juce::TextButton createButton, joinButton, copyButton, leaveButton;
    juce::TextEditor serverField, invitationField, nameField;
    juce::TextButton renameButton, avatarButton;
    juce::ComboBox roleBox;
    juce::ToggleButton relayToggle;
};

} // namespace corvane
