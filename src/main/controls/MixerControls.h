#pragma once

#include "audio/AudioControls.h"
#include "audio/synth/SynthChain.h"
#include "ui/SteadySlider.h"
#include "ui/workspace/WorkspacePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace corvane
{

/** The panel that holds the controls of each `GainStage`. */
inline constexpr std::array<WorkspacePanel, GainStage::count> stagePanels {
    WorkspacePanel::microphone, WorkspacePanel::instrument, WorkspacePanel::headphones, WorkspacePanel::keys,
    WorkspacePanel::metronome
};

/** The stages below this one have a channel strip and a level meter; the click's gain is in the metronome panel. */
inline constexpr std::size_t numChannelStrips = GainStage::click;

/** The `GainStage` of a channel strip's panel; none for any other panel. */
std::optional<std::size_t> stripStage (WorkspacePanel) noexcept;

/** The `SynthChain` source that feeds a stage; none for the headphones and the click. */
std::optional<int> pluginSource (std::size_t stage) noexcept;

/** The four channel strips and the click's gain. Arrays are indexed by `GainStage` unless they say otherwise. */
struct MixerControls
{
    MixerControls();

    juce::Slider& gainSlider (std::size_t stage) noexcept;

    /** A channel strip's toggle: its mute, or monitoring for the headphones. */
    juce::ToggleButton& stripToggle (std::size_t stage) noexcept;

    /** Null for a stage that takes no plug-in. */
    juce::TextButton* pluginButton (std::size_t stage) noexcept;

    SteadySlider voiceGainSlider, instrumentGainSlider, masterGainSlider, synthGainSlider, clickGainSlider;
    juce::ToggleButton muteVoiceToggle, muteInstrumentToggle, monitorToggle, muteSynthToggle;

    /** By `SynthChain` source. */
    std::array<juce::TextButton, SynthChain::sourceCount> pluginButtons;
    std::array<juce::TextButton, GainStage::count> processingButtons;

    /** Where the sound comes from or goes to. */
    std::array<juce::Label, numChannelStrips> stripTitleLabels;

    /** What the automatic gain is doing, and what the gate or the source is doing. */
    std::array<juce::Label, GainStage::count> stripInfoLabels, stripDetailLabels;
};

} // namespace corvane
