#pragma once

#include "audio/AudioEngine.h"

namespace corvane
{

/** Where the engine keeps the values of one `GainStage`. What a stage does not have is null. */
struct StageTaps
{
    StageTaps (AudioEngine&, std::size_t stage);

    const std::atomic<float>* levelBefore = nullptr;
    const std::atomic<float>* levelAfter = nullptr;
    std::atomic<float>* peak = nullptr;
    std::atomic<bool>* clip = nullptr;
    std::atomic<bool>* mute = nullptr;
    const GateControls* gate = nullptr;
    const std::atomic<float>* gateGain = nullptr;
};

/** The range of every gain slider. The bottom stands for silence. */
inline constexpr double minGainDb = -60.0, maxGainDb = 12.0;

/** The gain of a `GainStage` as the sliders and the settings file have it. */
double gainDbOf (AudioControls&, std::size_t stage);
void setGainDb (AudioControls&, std::size_t stage, double gainDb);

/** True for an application's sound or the whole computer's; false for the sound card and for capture turned off. */
bool isCaptureSource (const juce::String& sourceId);

/** Whether the running engine really receives the voice, or the instrument. */
bool isVoiceAvailable (const AudioEngine&);
bool isInstrumentAvailable (const AudioEngine&);

} // namespace corvane
