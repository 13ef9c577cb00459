#include "core/SteadyClock.h"
#include "platform/Threads.h"
#include "plugins/PluginSlot.h"
#include "support/TestPlugins.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace corvane
{
namespace
{

/** What one slot costs the audio thread per block, with a real host that sleeps between blocks as it does in use.
    The budget is 20 us for 128 frames. */
void pluginExchange (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    const auto frames = static_cast<int> (state.range (0));

    PluginSlot slot (false);
    slot.load (test::testEffect(), false, {});
    slot.prepare (rate, frames);
    slot.waitIdle (30'000);

    juce::AudioBuffer<float> buffer (2, frames);
    juce::MidiBuffer midi;
    std::vector<double> microseconds;
    state.counters["realtime"] = platform::requestRealtimePriority();

    for (auto _ : state)
    {
        // On a shared machine the host can lose its processor for longer than the ring lasts.
        if (microseconds.size() % 8 == 0)
            test::waitForPluginHosts();

        std::this_thread::sleep_for (std::chrono::duration<double> (frames / rate));

        for (const int channel : { 0, 1 })
            std::fill_n (buffer.getWritePointer (channel), frames, 0.5f);

        const auto began = steadyNowNs();
        slot.process (buffer, midi);
        microseconds.push_back (static_cast<double> (steadyNowNs() - began) / 1e3);
        state.SetIterationTime (microseconds.back() / 1e6);
    }

    if (! slot.prepared())
        state.SkipWithError (slot.statusText().toRawUTF8());

    std::ranges::sort (microseconds);
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
    state.counters["late_frames"] = static_cast<double> (slot.lateFrames());
}

BENCHMARK (pluginExchange)->Arg (128)->Arg (512)->Iterations (1000)->UseManualTime()->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace corvane
