/*
 * Connects the interface to the engine's meters and controls, stage by stage. It also converts
 * between the linear gains that the engine keeps and the decibels of the sliders, and tells
 * whether voice and instrument are available.
 */
#include "ui/EngineView.h"

#include "audio/capture/CaptureSource.h"

namespace corvane
{

StageTaps::StageTaps (AudioEngine& engine, std::size_t stage)
{
    auto& meters = engine.meters;
    auto& controls = engine.controls;

    // The entries follow the numbering of GainStage, and the index is not checked: a new or moved
    // stage needs the same change in each of these arrays.
    levelBefore = std::array { &meters.voiceInputLevel, &meters.instrumentInputLevel, &meters.outputPreGainLevel,
                               &meters.synthInputLevel, &meters.clickInputLevel }[stage];
    levelAfter = std::array { &meters.voiceLevel, &meters.instrumentLevel, &meters.outputLevel, &meters.synthLevel,
                              &meters.clickLevel }[stage];

    // The arrays below have four entries and none for the click, so its index must not reach them.
    if (stage == GainStage::click)
        return;

    peak = std::array { &meters.voicePeak, &meters.instrumentPeak, &meters.outputPeak, &meters.synthPeak }[stage];
    clip = std::array { &meters.voiceClip, &meters.instrumentClip, &meters.outputClip, &meters.synthClip }[stage];

    if (stage == GainStage::synth)
    {
        mute = &controls.muteSynth;
    }
    else if (stage != GainStage::output)
    {
        const auto isVoice = stage == GainStage::voice;
        mute = isVoice ? &controls.muteVoice : &controls.muteInstrument;
        gate = isVoice ? &controls.voiceGate : &controls.instrumentGate;
        gateGain = isVoice ? &meters.voiceGateGain : &meters.instrumentGateGain;
    }
}

double gainDbOf (AudioControls& controls, std::size_t stage)
{
    // A gain of 0 comes out as -60 dB instead of minus infinity.
    return juce::Decibels::gainToDecibels<double> (controls.gain (stage), minGainDb);
}

void setGainDb (AudioControls& controls, std::size_t stage, double gainDb)
{
    // -60 dB or less is stored as exactly 0, true silence; -6 dB is stored as about 0.5.
    controls.gain (stage) = static_cast<float> (juce::Decibels::decibelsToGain (gainDb, minGainDb));
}

bool isCaptureSource (const juce::String& sourceId)
{
    return sourceId.isNotEmpty() && sourceId != noCaptureId;
}

bool isVoiceAvailable (const AudioEngine& engine)
{
    // With a separate microphone the sound card's channel does not matter; without one, a negative
    // index means no channel.
    return engine.separateMicrophone() ? ! engine.microphoneFailed() : engine.voiceChannelIndex() >= 0;
}

bool isInstrumentAvailable (const AudioEngine& engine)
{
    return engine.captureEnabled() ? engine.captureRunning() : engine.instrumentChannelIndex() >= 0;
}

} // namespace corvane
