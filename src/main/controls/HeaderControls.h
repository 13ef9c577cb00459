#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

/** The buttons across the top of the main window, apart from those of the workspace (WorkspaceControls).
    Which of them are shown depends on the kind of layout and on the meeting. */
struct HeaderControls
{
    HeaderControls();

    juce::TextButton lessonPageButton, galleryPageButton;

    /** Short cuts to the meeting page. The buttons that act are those of MeetingControls. */
    juce::TextButton createButton, joinButton, inviteButton;

    /** Quick toggles of the studio layouts; their texts name the current state. */
    juce::TextButton microphoneButton, cameraButton;

    /** Each opens its page of the settings column, or closes the column when that page is open. */
    juce::TextButton devicesButton, meetingButton;

    juce::TextButton helpButton;
};

} // namespace corvane
