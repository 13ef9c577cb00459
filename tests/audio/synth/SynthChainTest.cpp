/*
 * Runs a chain of three sources, two with audio inputs and one played by MIDI, with test plug-ins
 * that have a known gain, latency or fault. A test loads its plug-ins while the chain is stopped,
 * calls start(), and then feeds blocks through run(), which gathers each source's right side for
 * comparison sample by sample. Everything runs twice, with plug-ins in this process and in host
 * processes; hosting adds two blocks of latency, and some failures show only later.
 */
#include "audio/synth/SynthChain.h"

#include "core/Text.h"
#include "support/TestPlugins.h"
#include "support/Tone.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{
using Samples = std::vector<float>;
constexpr auto voice = SynthChain::voice, instrument = SynthChain::instrument, keys = SynthChain::keys;
// The ramp is the length of the bypass crossfade, 10 ms at 48 kHz.
constexpr int blockSize = 128, rampSamples = 480;

juce::MidiBuffer noteAt (int position)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), position);
    return midi;
}

/** Runs with the plug-ins in this process, and in host processes. */
class Chain : public testing::TestWithParam<bool>
{
protected:
    void loadEffect (int source, const test::TestEffectSettings& settings)
    {
        // A failed assertion leaves only this helper, not the test that called it. The load is
        // refused once start() has run, until the chain is released.
        ASSERT_EQ (chain.load (source, test::testEffect(), test::testEffectState (settings)), "");
    }

    void start()
    {
        // Preparing may return before the plug-ins are ready, so blocks are fed only after the
        // chain stops being busy.
        ASSERT_TRUE (chain.prepare (48000, blockSize));
        ASSERT_TRUE (test::waitUntil ([this] { return ! chain.busy(); }));
    }

    /** Feeds both inputs with `input (sample)`, and the first block with `midi`; returns each source's right side. */
    std::array<Samples, 3> run (int blocks, std::function<float (int)> input, juce::MidiBuffer midi = {})
    {
        std::array<Samples, 3> output;

        for (int block = 0; block < blocks; ++block)
        {
            for (const auto source : { voice, instrument })
                for (int i = 0; i < 2 * blockSize; ++i)
                    chain.io[(std::size_t) source].setSample (i % 2, i / 2, input (block * blockSize + i / 2));

            // The exchange leaves the buffer empty, so the events are played in the first block
            // only.
            chain.process (blockSize, std::exchange (midi, {}));
            test::waitForPluginHosts();

            for (std::size_t source = 0; source < output.size(); ++source)
                std::copy_n (chain.io[source].getReadPointer (1), blockSize, std::back_inserter (output[source]));
        }

        return output;
    }

    static std::function<float (int)> steady (float level)
    {
        return [level] (int) { return level; };
    }

    // Members are built in this order and destroyed in reverse, so JUCE's message loop exists for
    // the whole life of the chain.
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    const int hostLatency = GetParam() ? 0 : 2 * blockSize;
    // The empty file stands in for the piano folder, so the chain has no piano here.
    SynthChain chain { GetParam(), juce::File() };
};

TEST_P (Chain, PlaysTheChosenSoundFromTheSampleOfEachEvent)
{
    EXPECT_FALSE (chain.pianoLoaded());
    EXPECT_NE (chain.pianoStatus(), "");
    chain.midiSound = MidiSound::sine;
    start();

    const auto output = run (8, steady (0.5f), noteAt (100));
    EXPECT_EQ (output[keys][99], 0.0f);
    EXPECT_GT (output[keys][100], 0.0f);
    EXPECT_NEAR (chain.peak[keys], 0.08f, 0.001f);
    // A source with no plug-in passes its input on unchanged and without delay, in the hosted mode
    // too.
    EXPECT_EQ (output[voice], Samples (8 * blockSize, 0.5f));

    // None of these has anything to play: no piano and no plug-in are loaded, and 9 is not a known
    // sound.
    for (const auto silent : { MidiSound::piano, MidiSound::plugin, MidiSound { 9 } })
    {
        chain.midiSound = silent;
        EXPECT_EQ (test::peak (run (2, steady (0), noteAt (0))[keys]), 0.0f);
    }

    chain.midiSound = MidiSound::sine;
    EXPECT_EQ (test::peak (run (2, steady (0))[keys]), 0.0f) << "a change of sound ends the notes";
}

TEST_P (Chain, BypassCrossfadesToTheInputDelayedByTheSameLatency)
{
    loadEffect (instrument, { .gain = 0.5f, .latency = 300 });
    start();

    const auto saw = [] (int sample) { return (float) (sample % 256) / 512.0f; };
    const auto latency = 300 + hostLatency;
    // This run of 1280 samples fills the delays, at most 556 long. It is also five whole periods
    // of the saw, so the next run continues the wave without a break.
    run (10, saw);
    EXPECT_EQ (chain.latency[instrument], latency);

    chain.bypass[instrument] = true;
    const auto output = run (10, saw)[instrument];

    for (int i = 0; i < std::ssize (output); ++i)
    {
        // The gain goes from the plug-in's 0.5 to the input's 1: sample 239 is halfway at 0.75,
        // and from sample 479 on it stays at 1.
        const auto gain = std::lerp (0.5f, 1.0f, std::min (1.0f, (float) (i + 1) / rampSamples));
        // Adding 2560, ten periods, leaves the wave as it is and keeps the argument positive; the
        // remainder of a negative number would be negative.
        ASSERT_NEAR (output[(std::size_t) i], gain * saw (i + 2560 - latency), 1.0e-4) << i;
    }
}

TEST_P (Chain, AFaultyPluginMutesItsOwnSourceAlone)
{
    for (const auto fault : { test::TestFault::changeLatency, test::TestFault::emitNan, test::TestFault::crash })
    {
        if (fault == test::TestFault::crash && GetParam())
            continue;

        SCOPED_TRACE ((int) fault);
        // The previous round left the chain running, and plug-ins cannot be loaded until it is
        // released.
        chain.release();
        loadEffect (voice, { .fault = fault });
        loadEffect (instrument, { .gain = 0.5f });
        start();
        EXPECT_EQ (run (8, steady (0.5f))[voice].back(), 0.5f);

        // The voice still worked at 0.5; the faults are expected once the input rises to 1. No bad
        // sample may reach the output, even before the fault is reported.
        const auto output = run (8, steady (1.0f));
        EXPECT_TRUE (std::ranges::all_of (output[voice], [] (float sample) { return std::isfinite (sample); }));

        // A plug-in announces a new latency from its own message thread, some time later. Silence alone does not
        // show the fault: a host that has found one stops returning blocks before its supervisor has reported it.
        EXPECT_TRUE (test::waitUntil (
            [this]
            {
                run (1, steady (1.0f));
                return chain.latencyFault[voice] || chain.slot (voice).failure() != PluginFailure::none;
            }));

        // The block that meets the failure is muted; the next one tells its kind.
        run (1, steady (1.0f));
        EXPECT_EQ (chain.peak[voice], 0.0f);
        EXPECT_EQ (chain.peak[instrument], 0.5f);
        EXPECT_EQ (chain.latencyFault[voice], fault == test::TestFault::changeLatency)
            << chain.slot (voice).statusText();
    }
}

TEST_P (Chain, ThePluginInstrumentPlaysOnlyWhileItIsChosen)
{
    ASSERT_EQ (chain.load (keys, test::testInstrument(), {}), "");
    chain.midiSound = MidiSound::organ;
    start();
    // The test instrument plays its notes at 1, so a peak below 0.2 shows that only the organ is
    // heard.
    EXPECT_LT (test::peak (run (8, steady (0), noteAt (0))[keys]), 0.2f);

    chain.midiSound = MidiSound::plugin;
    // The note played on the organ must not turn up in the plug-in once that is chosen.
    EXPECT_EQ (test::peak (run (8, steady (0))[keys]), 0.0f);

    const auto output = run (4, steady (0), noteAt (50))[keys];
    // Hosted, the note at 50 comes out at 50 + 256 = 306, within the 512 samples rendered. If no
    // sample were 1, the search would give 512 and fail.
    EXPECT_EQ (std::ranges::find (output, 1.0f) - output.begin(), 50 + hostLatency);
}

TEST_P (Chain, PluginsCanBeChangedOnlyWhileAudioIsStopped)
{
    chain.bypass[voice] = true;
    loadEffect (voice, {});
    EXPECT_FALSE (chain.bypass[voice]);
    EXPECT_NE (chain.load (keys, test::testEffect(), {}), "");

    start();
    EXPECT_EQ (chain.load (instrument, test::testEffect(), {}), utf8 ("Остановите звук перед сменой плагина."));
    // While the chain runs, this is ignored: the state read after it stops is still there.
    chain.unload (voice);
    EXPECT_FALSE (chain.snapshot());
    EXPECT_TRUE (chain.state (voice).isEmpty());

    // A refused preparation also ends the running one, which is why the snapshot and the last
    // unload succeed afterwards.
    EXPECT_FALSE (chain.prepare (48000, 4097));
    EXPECT_FALSE (chain.prepare (NAN, blockSize));
    EXPECT_TRUE (chain.snapshot());
    EXPECT_FALSE (chain.state (voice).isEmpty());

    chain.unload (voice);
    EXPECT_FALSE (chain.slot (voice).loaded());
}

TEST_P (Chain, ALatencyAboveTwoSecondsIsRefused)
{
    // Too long only at this rate: a host may or may not have heard of the latency by the end of the loading.
    loadEffect (voice, { .latency = 88201 });
    EXPECT_EQ (chain.prepare (44100, blockSize), ! GetParam()) << "a host process answers only later";

    if (! GetParam())
    {
        ASSERT_TRUE (test::waitUntil ([this] { return ! chain.busy(); }));
        EXPECT_EQ (test::peak (run (1, steady (0.5f))[voice]), 0.0f);
    }

    EXPECT_TRUE (chain.latencyFault[voice]);
}

INSTANTIATE_TEST_SUITE_P (Plugins, Chain, testing::Bool(),
                          [] (const auto& mode) { return mode.param ? "InProcess" : "Hosted"; });
} // namespace
} // namespace corvane
