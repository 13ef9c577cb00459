#pragma once

#include "audio/AudioControls.h"

#include <juce_core/juce_core.h>

namespace corvane
{
class AudioEngine;

/** The settings keys of the gains in dB, by `GainStage`. */
inline constexpr std::array<const char*, GainStage::count> gainSettingsKeys { "voiceGainDb", "instrumentGainDb",
                                                                              "masterGainDb", "synthGainDb",
                                                                              "clickGainDb" };

/** What the keys of each gate and each automatic gain begin with, by `GainStage`. */
inline constexpr std::array<const char*, 2> gatePrefixes { "voiceGate.", "instrumentGate." };
inline constexpr std::array<const char*, GainStage::count> autoGainPrefixes { "voiceAutoGain.", "instrumentAutoGain.",
                                                                              "outputAutoGain.", "midiAutoGain.",
                                                                              "clickAutoGain." };

/** Reads both noise gates and the five automatic gains from the settings into the engine, repairing values that are
    out of range. The gains themselves are loaded by the mixer, which shows them too. */
void loadProcessingSettings (AudioEngine&, const juce::PropertySet& settings);

/** Null for a stage that has no gate. */
GateControls* gateOf (AudioControls&, std::size_t stage) noexcept;

/** Store what the engine holds for one `GainStage`, which for the first must have a gate. */
void saveGate (juce::PropertySet& settings, AudioControls&, std::size_t stage);
void saveAutoGain (juce::PropertySet& settings, const AudioControls&, std::size_t stage);
} // namespace corvane
