#pragma once

#include "audio/dsp/AutoGainSettings.h"
#include "audio/dsp/GateSettings.h"
#include "audio/tuner/TunerSettings.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace corvane
{
/** The engine's five gain stages, which index `AudioControls::autoGain` and the matching meters. */
struct GainStage
{
    static constexpr std::size_t voice = 0, instrument = 1, output = 2, synth = 3, click = 4, count = 5;
};

/** Everything the user interface sets on the engine. Any thread; the audio thread reads it once per block. */
struct AudioControls
{
    TunerSettings voiceTuner, instrumentTuner;

    /** Linear. While a stage is automatic, the audio thread writes the gain it chose back here. */
    std::atomic<float> voiceGain { 1.0f }, instrumentGain { 1.0f }, synthGain { 0.7f }, clickGain { 0.5f },
        outputGain { 0.7f };

    /** A muted source is in neither mix. */
    std::atomic<bool> muteVoice { false }, muteInstrument { false }, muteSynth { false };
    /** The headphones hear the voice and the instrument too. They always hear the MIDI sound. */
    std::atomic<bool> monitorInputs { false };

    /** The user's own click, which runs unless a meeting's metronome governs. */
    std::atomic<bool> localMetronome { false };
    std::atomic<double> bpm { 120.0 };
    std::atomic<int> numerator { 4 }, denominator { 4 }, pulse { 1 };

    std::atomic<bool> clickMuted { false };
    /** Silences the click of this one shared run; 0 for none. */
    std::atomic<std::int64_t> clickMutedRunId { 0 };
    /** Output latency that the driver does not know of. */
    std::atomic<double> outputCalibrationMs { 0.0 };

    GateControls voiceGate, instrumentGate;
    std::array<AutoGainSettings, GainStage::count> autoGain;

    /** The gain of one `GainStage`. */
    std::atomic<float>& gain (std::size_t stage) noexcept
    {
        return *std::array { &voiceGain, &instrumentGain, &outputGain, &synthGain, &clickGain }[stage];
    }
};
} // namespace corvane
