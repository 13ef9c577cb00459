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

/** True for an application's sound or the whole computer's; false for the sound card and for capture turned off. */
bool isCaptureSource (const juce::String& sourceId);

/** Whether the running engine really receives the voice, or the instrument. */
bool isVoiceAvailable (const AudioEngine&);
bool isInstrumentAvailable (const AudioEngine&);

} // namespace corvane
