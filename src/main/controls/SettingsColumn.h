#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace corvane
{

/** The scrolled content of the settings column. */
class StudioSurface final : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};

/** One row of the settings column. */
struct ColumnRow
{
    juce::Component* control = nullptr;
    const char* caption = nullptr; ///< UTF-8; null for none
    int height = 0;                ///< 0 for that of a button
    bool offered = true;           ///< false while the page leaves the row out
};

/** The frame of the settings panel: its title, its page buttons and the scrolled surface
    on which the controls of the shown page are stacked. */
struct SettingsColumn
{
    SettingsColumn();

    juce::Label titleLabel;
    juce::TextButton closeButton;

    /** Meeting, camera and devices, in the order of SidePanelPage. */
    std::array<juce::TextButton, 3> pageButtons;

    /** Folds the processing settings away under a source's devices, in the compact studio layouts. */
    juce::TextButton detailsButton;

    /** Opens the plug-ins of the source whose processing is shown. */
    juce::TextButton openPluginsButton;

    StudioSurface studioSurface;
    juce::Viewport settingsViewport;

    /** Handed out afresh, from the top, each time the column is laid out. */
    std::array<juce::Label, 24> captions;
};

} // namespace corvane
