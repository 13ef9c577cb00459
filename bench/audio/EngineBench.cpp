#include "support/EngineRig.h"

#include <benchmark/benchmark.h>

namespace corvane::test
{
namespace
{

constexpr int blockSize = 128, pianoVoices = 32;

// Struck again long before the shortest of their recordings ends.
constexpr int blocksPerChord = 375;

void strikeChord (AudioEngine& engine)
{
    for (int i = 0; i < pianoVoices; ++i)
        engine.playNote (36 + i, true);
}

void switchEverythingOn (AudioEngine& engine)
{
    for (auto* gate : { &engine.controls.voiceGate, &engine.controls.instrumentGate })
        gate->store ({ .enabled = true, .lookahead = true, .adaptive = true });

    for (auto& stage : engine.controls.autoGain)
        stage.mode = AutoGainMode::continuous;

    engine.controls.localMetronome = true;
    engine.controls.monitorInputs = true;
}

/** The whole block in a meeting, with both gates, every automatic gain, the click and 32 voices of the real piano.
    `load` is the share of the block's duration that it takes, and should stay below 0.05. */
void wholeBlock (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto programs = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    EngineRig rig (programs.getSiblingFile ("bin/sounds/Salamander"));
    auto& engine = rig.engine;
    rig.joinMeeting();
    switchEverythingOn (engine);

    if (! engine.synth.pianoLoaded() || rig.start (rate, blockSize).isNotEmpty())
        return state.SkipWithError ("the piano's recordings are missing");

    auto input = sine (375.0, 0.3, blockSize), left = input, right = input;
    const float* inputs[] { input.data(), input.data(), input.data() };
    float* outputs[] { left.data(), right.data() };
    int block = 0;

    for (auto _ : state)
    {
        if (block++ % blocksPerChord == 0)
        {
            state.PauseTiming();
            engine.requestMidiReset();
            rig.runFor (1.0);
            strikeChord (engine);
            state.ResumeTiming();
        }

        // The pump's share of the work is counted too.
        while (engine.bridge.playoutRing.size() < 3 * blockSize)
            engine.bridge.playoutRing.push ({ 0.1f, 0.1f, engine.bridge.epoch });

        engine.audioDeviceIOCallbackWithContext (inputs, 3, outputs, 2, blockSize, {});
        engine.bridge.captureRing.discard();
        rig.nowNs += blockSize * 1.0e9 / rate;
    }

    state.counters["load"] = { blockSize / rate,
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert };
}

BENCHMARK (wholeBlock)->Arg (48000)->Arg (44100)->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace corvane::test
