/*
 * Runs the engine without sound hardware: an EngineRig supplies input samples, runs blocks and
 * keeps what the card would play and, in `sent`, what a meeting would get. Tests set controls or
 * the bridge, run some blocks and compare samples or meters with values worked out by hand.
 * Constant input levels let a mix be checked sample by sample, and clicks are found by the silence
 * before them. Time is the rig's own `nowNs`, so clock offsets and latencies can be set exactly.
 */
#include "RealtimeGuard.h"
#include "support/EngineRig.h"

#include <gmock/gmock.h>

#include <mutex>

namespace corvane::test
{
namespace
{

using testing::Each;
using testing::FloatNear;

constexpr float voiceLevel = 0.1f, leftLevel = 0.2f, rightLevel = 0.4f;

struct Chain : testing::Test, EngineRig
{
    Chain()
    {
        // Voice on channel 0, the instrument's two sides on 2 and 3, all at different levels so
        // that a wrong mix gives a wrong sum. The 0.9 on channel 1 belongs to no source and would
        // stand out if it leaked in.
        input = [] (int channel, std::int64_t) {
            return std::array { voiceLevel, 0.9f, leftLevel, rightLevel }[channel];
        };
    }

    void queuePlayout (float value)
    {
        for (int i = 0; i < card.blockSize; ++i)
            engine.bridge.playoutRing.push ({ value, value, engine.bridge.epoch });
    }

    AudioControls& controls = engine.controls;
    AudioMeters& meters = engine.meters;
};

/** Where each tick begins: at the first sound after a silence. */
std::vector<int> tickOnsets (const std::vector<float>& samples)
{
    std::vector<int> onsets;

    // Starting at -1000 lets a sound in sample 0 count. lastSound moves only on non-zero samples,
    // so short runs of zeros within a tick do not split it: with sound at 0, 1, 3 and 24000 the
    // gaps are 1000, 1, 2 and 23997, and only the first and last exceed 100.
    for (int i = 0, lastSound = -1000; i < (int) samples.size(); ++i)
        if (samples[(size_t) i] != 0.0f && i - std::exchange (lastSound, i) > 100)
            onsets.push_back (i);

    return onsets;
}

MetronomeBlock sharedRun (std::int64_t startUs, double offsetUs, RhythmRole role = RhythmRole::none)
{
    MetronomeBlock block { .clockOffsetUs = offsetUs,
                           .clockValidUntilUs = std::numeric_limits<std::int64_t>::max() / 2,
                           .meetingMetronome = true,
                           .clockReady = true,
                           .rhythmRole = role };
    block.currentMetronome.revision = block.currentMetronome.runId = 1;
    block.currentMetronome.startUs = startUs;
    block.currentMetronome.playing = true;
    return block;
}

TEST_F (Chain, EachSourceReachesTheMixesThatItShould)
{
    struct Case
    {
        bool monitor, muteVoice, muteInstrument;
        float left, right;
    };

    // In the first case 0.35 x (0.2 + 0.2) = 0.14 is sent on the left and, without monitoring,
    // only 0.7 x 0.05 = 0.035 is heard. The second sends the same, but the card plays 0.7 x (0.05
    // + 0.14) = 0.133.
    constexpr float others = 0.05f, voice = voiceLevel * 2.0f;
    controls.voiceGain = 2.0f;
    joinMeeting();
    ASSERT_EQ (start(), "");

    for (const auto& c :
         { Case { false, false, false, voice + leftLevel, voice + rightLevel },
           Case { true, false, false, voice + leftLevel, voice + rightLevel },
           Case { true, true, false, leftLevel, rightLevel }, Case { true, false, true, voice, voice } })
    {
        // A change has to hold from the first sample of the next block: each sample is compared,
        // so a ramp would fail.
        controls.monitorInputs = c.monitor;
        controls.muteVoice = c.muteVoice;
        controls.muteInstrument = c.muteInstrument;
        sent = {};
        queuePlayout (others);
        const auto heard = run();

        // Checked first, because Each also accepts an empty vector.
        ASSERT_EQ (sent.left.size(), 128u);
        EXPECT_THAT (sent.left, Each (FloatNear (0.35f * c.left, 1e-6f)));
        EXPECT_THAT (sent.right, Each (FloatNear (0.35f * c.right, 1e-6f)));
        EXPECT_THAT (heard.left, Each (FloatNear (0.7f * (others + (c.monitor ? 0.35f * c.left : 0.0f)), 1e-6f)));
        EXPECT_THAT (heard.right, Each (FloatNear (0.7f * (others + (c.monitor ? 0.35f * c.right : 0.0f)), 1e-6f)));
        EXPECT_NEAR (engine.bridge.sendLevel, 0.35f * c.right, 1e-6f);
    }
}

TEST_F (Chain, AMonoInstrumentFeedsBothSidesAndAMonoCardHearsTheirMean)
{
    controls.monitorInputs = true;
    ASSERT_EQ (engine.start (48000.0, 128, -1, 3, false, {}), "");
    EXPECT_THAT (run().left, Each (FloatNear (0.35f * 0.7f * rightLevel, 1e-6f)));

    card.outputChannels = 1;
    ASSERT_EQ (engine.start (48000.0, 128, -1, 2, true, {}), "");
    // The mean of 0.2 and 0.4 is 0.3, which is heard at 0.0735; a plain sum would give twice that.
    EXPECT_THAT (run().left, Each (FloatNear (0.35f * 0.7f * (leftLevel + rightLevel) / 2, 1e-6f)));
}

TEST_F (Chain, TheMidiSoundIsHeardWithoutMonitoringAndTheClickIsNotSent)
{
    engine.synth.midiSound = MidiSound::sine;
    joinMeeting();
    ASSERT_EQ (engine.start (48000.0, 128, -1, -1, false, {}), "");
    run();
    engine.playNote (69, true);
    sent = {};
    const auto heard = runFor (0.5);
    EXPECT_GT (toneAmplitude (sent.left, 440.0), 0.005);
    EXPECT_NEAR (toneAmplitude (heard.left, 440.0), 0.7 * toneAmplitude (sent.left, 440.0), 1e-5);

    controls.muteSynth = true;
    controls.localMetronome = true;
    sent = {};
    // Clicks come every 0.5 s, so 0.9 s hold two of them.
    EXPECT_EQ (tickOnsets (runFor (0.9).left).size(), 2u);
    EXPECT_EQ (peak (sent.left), 0.0f);
}

TEST_F (Chain, AFormatThatAMeetingCannotUseNeitherSendsNorPlaysIt)
{
    ASSERT_EQ (start (96000.0), "");
    joinMeeting();
    queuePlayout (0.5f);

    EXPECT_THAT (run().left, Each (0.0f));
    EXPECT_TRUE (sent.left.empty());
    EXPECT_EQ (engine.bridge.playoutRing.size(), 0u);
}

TEST_F (Chain, BrokenInputReachesNoOutputAndPinsNoMeter)
{
    using Limits = std::numeric_limits<float>;
    controls.monitorInputs = true;
    controls.voiceGain = controls.outputGain = 3.9f;
    joinMeeting();

    for (const double rate : { 48000.0, 44100.0 })
    {
        // The largest float is finite, but a gain of 3.9 takes it to infinity, so a check of the
        // raw input alone would not catch it.
        for (const float broken : { Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity(), Limits::max() })
        {
            SCOPED_TRACE (broken);
            ASSERT_EQ (start (rate), "");
            input = [broken] (int, std::int64_t frame) { return frame % 7 == 0 ? broken : 0.1f; };
            sent = {};
            const auto heard = run (4);

            for (const auto& samples : { heard.left, heard.right, sent.left, sent.right })
                EXPECT_THAT (samples, Each (FloatNear (0.0f, 1.0f)));

            EXPECT_TRUE (meters.voiceClip && meters.instrumentClip && meters.clipAny);
            EXPECT_TRUE (std::isfinite (meters.voicePeak) && std::isfinite (meters.outputPeak));

            input = [] (int, std::int64_t) { return 0.0f; };
            // A level that had become infinite or NaN would never decay, as scaling it down leaves
            // it what it is; a sound one is far below the limit after six seconds of silence.
            runFor (6.0);

            for (const auto* level : { &meters.voiceInputLevel, &meters.voiceLevel, &meters.instrumentInputLevel,
                                       &meters.networkLevel, &meters.outputLevel })
                EXPECT_LT (*level, 0.001f);
        }
    }
}

TEST_F (Chain, MetersShowEachStageAndDecay)
{
    controls.monitorInputs = true;
    controls.instrumentGain = 0.5f;
    ASSERT_EQ (start(), "");
    run();
    input = [] (int, std::int64_t) { return 0.0f; };
    run();

    // The meters follow the louder, right side: 0.35 x (0.1 + 0.4 / 2) = 0.105. The one silent
    // block has multiplied the levels by 0.94, while the peaks are still held.
    constexpr float mix = 0.35f * (voiceLevel + rightLevel / 2);
    EXPECT_FLOAT_EQ (meters.instrumentInputLevel, 0.94f * rightLevel);
    EXPECT_FLOAT_EQ (meters.instrumentLevel, 0.94f * rightLevel / 2);
    EXPECT_FLOAT_EQ (meters.instrumentPeak, rightLevel / 2);
    EXPECT_FLOAT_EQ (meters.voicePeak, voiceLevel);
    EXPECT_FLOAT_EQ (meters.outputPreGainLevel, 0.94f * mix);
    EXPECT_FLOAT_EQ (meters.outputPeak, 0.7f * mix);
    EXPECT_FALSE (meters.clipAny);

    // An input that clips is flagged although its gain has brought it down.
    input = [] (int channel, std::int64_t) { return channel == 2 ? 1.0f : 0.0f; };
    run (2);
    EXPECT_TRUE (meters.instrumentClip);
    EXPECT_FALSE (meters.voiceClip || meters.outputClip);
    // Counted once per block, not once per clipped sample.
    EXPECT_EQ (meters.clipCount, 2);

    engine.stop();
    EXPECT_EQ (meters.instrumentLevel + meters.instrumentPeak + engine.bridge.sendLevel, 0.0f);
    EXPECT_FALSE (meters.instrumentClip);
}

TEST_F (Chain, GatesActOnTheirOwnSourceAndTheirLookaheadCountsAsLatency)
{
    card.inputLatency = 240;
    card.outputLatency = 500;
    joinMeeting();
    ASSERT_EQ (start(), "");
    run();
    // 240 samples are exactly 5 ms at 48 kHz; 500 are 10.4 ms and get rounded up.
    EXPECT_EQ (engine.bridge.inputLatencyMs, 5);
    EXPECT_EQ (engine.bridge.outputLatencyMs, 11);

    // The voice at 0.1 is -20 dB, below the threshold of -10, so its gate shuts. The 4 ms of
    // lookahead then raise the input latency from 5 to 9 ms.
    controls.voiceGate.store ({ .enabled = true, .lookahead = true, .threshold = -10.0f, .bufferMs = 4.0f });
    runFor (3.0);
    EXPECT_NEAR (sent.left.back(), 0.35f * leftLevel, 1e-5f);
    EXPECT_LT (meters.voiceGateGain, 0.001f);
    EXPECT_EQ (meters.instrumentGateGain, 1.0f);
    EXPECT_EQ (engine.bridge.inputLatencyMs, 9);

    // 10 ms in each direction, which the conversion takes into the next millisecond.
    controls.voiceGate.store ({});
    card.inputLatency = card.outputLatency = 441;
    ASSERT_EQ (start (44100.0), "");
    run();
    EXPECT_EQ (engine.bridge.inputLatencyMs, 11);
    EXPECT_EQ (engine.bridge.outputLatencyMs, 11);
}

TEST_F (Chain, CalibrationMovesTheSliderOfASourceThatIsThere)
{
    ASSERT_EQ (engine.start (48000.0, 128, -1, 2, false, {}), "");

    for (const auto stage : { GainStage::voice, GainStage::instrument })
    {
        controls.autoGain[stage].mode = AutoGainMode::calibration;
        controls.autoGain[stage].calibrateRequest = true;
    }

    runFor (4.0);
    EXPECT_EQ (meters.autoGainPhase[GainStage::voice], AutoGainPhase::idle);
    // 6 s are left after 4, so a calibration takes 10; the 6.5 s that follow reach past its end.
    EXPECT_NEAR (meters.autoGainSecondsLeft[GainStage::instrument], 6.0f, 0.01f);

    runFor (6.5);
    EXPECT_EQ (meters.autoGainPhase[GainStage::instrument], AutoGainPhase::calibrated);
    EXPECT_NEAR (controls.instrumentGain, 0.5012f / leftLevel, 0.001f);
}

TEST_F (Chain, ASliderMovedDuringABlockIsNotOverwritten)
{
    controls.autoGain[GainStage::voice].mode = AutoGainMode::calibration;
    ASSERT_EQ (start(), "");

    // The driver's output buffer is laid over the slider, so that the block itself moves it halfway through.
    const float voice = 0.0f;
    const float* in[] { &voice };
    float* out[] { reinterpret_cast<float*> (&controls.voiceGain) };
    // One sample of silence is written through `out` into the gain itself. If the block ended by
    // storing a gain based on what it had read at its start, the slider would be non-zero again.
    engine.audioDeviceIOCallbackWithContext (in, 1, out, 1, 1, {});

    EXPECT_EQ (controls.voiceGain, 0.0f);
}

TEST_F (Chain, ClicksAreExactly24000SamplesApartAtAnyBlockSize)
{
    controls.localMetronome = true;

    // Only 64 divides 24000, so with the other sizes the clicks fall at changing places within a
    // block.
    for (const int blockSize : { 64, 147, 441, 4096 })
    {
        ASSERT_EQ (start (48000.0, blockSize), "");
        const auto onsets = tickOnsets (runFor (30.1).left);
        ASSERT_EQ (onsets.size(), 61u);

        // Measured from the first click, not from the one before, so that small errors add up and
        // show.
        for (size_t i = 0; i < onsets.size(); ++i)
            ASSERT_EQ (onsets[i] - onsets[0], (int) i * 24000) << "blocks of " << blockSize;
    }
}

TEST (SharedClick, TwoEnginesWithDifferentClocksAndLatenciesAreHeardTogether)
{
    // 0.3 s after the meeting time at which both engines begin, so a run of 5 s holds the clicks
    // at 0.3, 0.8 and so on up to 4.8: ten of them.
    constexpr std::int64_t startUs = 7'000'300'000;

    const auto heardTimesUs = [] (double rate, int blockSize, int latency, double calibrationMs, double localNowNs)
    {
        EngineRig rig;
        rig.nowNs = localNowNs;
        rig.card.outputLatency = latency;
        rig.engine.controls.outputCalibrationMs = calibrationMs;
        rig.joinMeeting();
        rig.start (rate, blockSize);

        constexpr double meetingNowUs = 7.0e9;
        // The offset turns local into meeting time: 7.0e9 - 1.0e9 = 6.0e9 us for the first engine,
        // 7.0e9 - 9.9e10 = -9.2e10 us for the second, so both signs are met. It is worked out from
        // the starting time and so has to be stored before the run moves the clock.
        rig.engine.bridge.metronome.store (sharedRun (startUs, meetingNowUs - localNowNs / 1000));
        std::vector<double> times;

        // A sample is heard once the card's latency and the calibration have passed. 96 samples at
        // 48 kHz are 2 ms, so the first engine has to emit the click due at 300 ms at 298 ms,
        // which is sample 14304.
        for (const int onset : tickOnsets (rig.runFor (5.0).left))
            times.push_back (meetingNowUs + (onset + latency) * 1.0e6 / rate + calibrationMs * 1000);

        return times;
    };

    for (const auto& times :
         { heardTimesUs (48000.0, 128, 96, 0.0, 1.0e12), heardTimesUs (44100.0, 512, 1800, 12.5, 9.9e13) })
    {
        ASSERT_EQ (times.size(), 10u);

        for (size_t beat = 0; beat < times.size(); ++beat)
            EXPECT_NEAR (times[beat], startUs + 500'000.0 * beat, 50.0);
    }
}

TEST_F (Chain, InARhythmCheckThePerformersClickTravelsWithTheVoice)
{
    card.inputLatency = 300;
    card.outputLatency = 500;
    input = [] (int, std::int64_t) { return 0.0f; };
    joinMeeting();
    ASSERT_EQ (start(), "");

    // The first click is due in 100 ms; the next, 500 ms later, lies outside the run of 400 ms.
    const auto startUs = (std::int64_t) nowNs / 1000 + 100'000;
    engine.bridge.metronome.store (sharedRun (startUs, 0.0, RhythmRole::performer));
    const auto heard = tickOnsets (runFor (0.4).left), reference = tickOnsets (sent.left);
    ASSERT_EQ (heard.size(), 1u);
    ASSERT_EQ (reference.size(), 1u);
    // The performer hears the click 500 samples after it is played, and a voice that follows it
    // takes 300 more to come in, so the copy that is sent has to lag by 800.
    EXPECT_NEAR (reference[0] - heard[0], 800, 1);

    engine.bridge.metronome.store (sharedRun (startUs, 0.0, RhythmRole::listener));
    sent = {};
    EXPECT_EQ (peak (runFor (1.0).left) + peak (sent.left), 0.0f);
}

TEST (RealtimeGuard, NoticesAllocationsAndLocks)
{
    // Shows that the guard does count; without this, the zeros of the next test would prove
    // nothing.
    std::mutex mutex;
    EXPECT_GT (countRealtimeViolations ([] { juce::MidiBuffer().ensureSize (100); }).heapCalls, 0);
    EXPECT_GT (countRealtimeViolations ([] { juce::String::repeatedString ("ab", 50); }).heapCalls, 0);
    EXPECT_EQ (countRealtimeViolations ([&] { const std::scoped_lock lock (mutex); }).blockingLocks, 1);
}

TEST_F (Chain, TheBlockNeitherAllocatesNorLocksWhateverItIsAskedToDo)
{
    ASSERT_EQ (engine.selectMicrophone (0, microphoneName), "");
    joinMeeting();
    ASSERT_EQ (start (44100.0), "");

    for (const int channel : { TunerAnalyzer::voice, TunerAnalyzer::instrument })
        engine.tuner.setEnabled (channel, true);

    for (auto& stage : controls.autoGain)
        stage.mode = AutoGainMode::continuous;

    auto samples = sine (220.0, 0.5, 128), left = samples, right = samples;
    const float* in[] { samples.data(), samples.data() };
    float* out[] { left.data(), right.data() };

    const auto violations = countRealtimeViolations (
        [&]
        {
            for (int block = 0; block < 2000; ++block)
            {
                // Each phase lasts 50 blocks. The four sounds, the two lookahead settings and the
                // metronome's cycle of three line up again after 12 phases, or 600 blocks, so 2000
                // blocks run through the whole pattern three times.
                const int phase = block / 50;
                engine.synth.midiSound = MidiSound { phase % 4 };
                controls.localMetronome = true;
                controls.voiceGate.store ({ .enabled = true, .lookahead = phase % 2 == 0, .adaptive = true });
                engine.bridge.metronome.store (phase % 3 == 0 ? MetronomeBlock {}
                                                              : sharedRun (0, 0.0, RhythmRole::performer));
                engine.bridge.epoch += block % 300 == 0;
                queuePlayout (0.1f);

                // Now and then both queues are full to the brim, and then overflow.
                for (int i = 0; i < (block % 500 == 10 ? 1024 : block % 500 == 20 ? 1100 : 1); ++i)
                {
                    engine.playNote ((block + i) % 128, block % 3 != 0);
                    engine.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, i % 128, 0.5f));
                }

                microphone.callback->audioDeviceIOCallbackWithContext (in, 1, nullptr, 0, 128, {});
                engine.audioDeviceIOCallbackWithContext (in, 2, out, 2, 128, {});
                // At blocks 0, 700 and 1400 the clock jumps by 100 ms instead of the 2.9 ms that a
                // block lasts.
                nowNs += block % 700 == 0 ? 1.0e8 : 128 * 1.0e9 / 44100;
            }
        });

    EXPECT_EQ (violations.heapCalls, 0);
    EXPECT_EQ (violations.blockingLocks, 0);
    EXPECT_GT (peak (left), 0.0f);
}

} // namespace
} // namespace corvane::test
