#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

/** The camera page of the settings column, and the header's button for the separate gallery window. */
struct CameraControls
{
    CameraControls();

    juce::ComboBox cameraBox;
    juce::TextButton cameraButton;
    juce::TextButton galleryButton;
};

} // namespace corvane
