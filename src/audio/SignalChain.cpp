/*
 * Turns one block of driver input and MIDI into the headphone output and the network mix.
 * `process` first fills a `Block` with the controls, the available sources and their latencies;
 * the order matters, as gains and latencies depend on availability and the click depends on the
 * latencies. Voice and instrument then pass gate and gain into the synth chain's buffers, the
 * synth chain works on them in place, and `mix` sums the results frame by frame. Gates, gain
 * stages and metronome carry their state from block to block, and `prepare` must have given them
 * the sample rate.
 */
#include "audio/SignalChain.h"

#include "audio/CapturedInstrument.h"
#include "audio/MidiIntake.h"
#include "audio/SeparateMicrophone.h"

namespace corvane
{
namespace
{
// Leaves room for the three sources together.
constexpr float mixGain = 0.35f;

StereoFrame operator+ (StereoFrame a, StereoFrame b) noexcept
{
    return { a.left + b.left, a.right + b.right };
}

StereoFrame operator* (StereoFrame frame, float gain) noexcept
{
    return { frame.left * gain, frame.right * gain };
}

StereoFrame centred (float sample) noexcept
{
    return { sample, sample };
}

// The louder side counts, so a signal on one channel only is measured at its full level.
float magnitude (StereoFrame frame) noexcept
{
    return std::max (std::abs (frame.left), std::abs (frame.right));
}

/** One of the driver's inputs; silent if the driver has no such channel. */
class InputChannel
{
public:
    // An index of -1, or one past the driver's channels, selects no samples and reads as silence.
    InputChannel (std::span<const float* const> inputs, int index) noexcept
        : samples (juce::isPositiveAndBelow (index, inputs.size()) ? inputs[(std::size_t) index] : nullptr)
    {
    }

    float operator[] (int position) const noexcept { return samples != nullptr ? samples[position] : 0.0f; }

private:
    const float* samples;
};

/** One source's buffer in the synth chain, frame by frame. */
class SourceBuffer
{
public:
    SourceBuffer (SynthChain& synth, std::size_t source) noexcept
        : left (synth.io[source].getWritePointer (0)), right (synth.io[source].getWritePointer (1))
    {
    }

    StereoFrame operator[] (int position) const noexcept { return { left[position], right[position] }; }

    void set (int position, StereoFrame frame) noexcept
    {
        left[position] = frame.left;
        right[position] = frame.right;
    }

private:
    float *left, *right;
};

// The gain stage sees the level before and after the gate, and whether the gate finds a signal.
// One gain multiplies both channels, which keeps their balance.
StereoFrame gateAndGain (StereoFrame raw, NoiseGate& gate, AutoGain& gain) noexcept
{
    const auto gated = gate.process (raw.left, raw.right);
    return gated * gain.process (magnitude (raw), magnitude (gated), gate.signalPresent());
}

void configureGate (NoiseGate& gate, GateControls& settings) noexcept
{
    gate.configure (settings.load());

    // The exchange uses the request up, so each one resets the floor once.
    if (settings.resetFloorRequest.exchange (false))
        gate.resetFloor();
}

void publish (std::atomic<float>& meter, float value) noexcept
{
    meter.store (value, std::memory_order_relaxed);
}
} // namespace

/** What holds for one block. Whatever other threads can change is read into here once. */
struct SignalChain::Block
{
    struct Source
    {
        bool available = false, muted = false;
        /** From the player to the mixes. */
        double latencyMs = 0.0;

        bool audible() const noexcept { return available && ! muted; }
    };

    std::span<const float* const> inputs;
    std::span<float* const> outputs;
    int numSamples;
    std::int64_t nowNs;

    std::array<float, GainStage::count> gains {};
    // Voice and instrument count as absent until `findSources` finds them. The keys need no input
    // and are available in every block, so only muting silences them.
    Source voice {}, instrument {}, keys { .available = true };
    bool monitorInputs = false, fromMicrophone = false;
    /** Owned while the instrument comes from a captured source. */
    std::unique_lock<std::mutex> captureLock {};
    bool meetingLive = false, sending = false;
    BlockLevels levels {};
};

SignalChain::SignalChain (AudioEngine& engine, MidiIntake& midiToUse, SeparateMicrophone& microphoneToUse,
                          CapturedInstrument& captureToUse)
    : bridge (engine.bridge),
      synth (engine.synth),
      tuner (engine.tuner),
      controls (engine.controls),
      meters (engine.meters),
      midi (midiToUse),
      microphone (microphoneToUse),
      capture (captureToUse)
{
}

// Must not run while a block is being processed, since it resets state that `process` uses without
// a lock.
void SignalChain::prepare (const StreamFormat& newFormat)
{
    format = newFormat;
    tuner.setSampleRate (format.sampleRate);
    voiceGate.prepare (format.sampleRate);
    instrumentGate.prepare (format.sampleRate);
    metronome.prepare (format.sampleRate);

    for (auto& stage : autoGain)
        stage.prepare (format.sampleRate);

    midi.forgetNotes();
    meters.clearPeaks();
}

void SignalChain::process (std::span<const float* const> inputs, std::span<float* const> outputs, int numSamples,
                           std::int64_t nowNs) noexcept
{
    // Read afresh instead of using `nowNs`, as the load should cover only the time spent in here.
    const auto beganNs = steadyNowNs();
    const juce::ScopedNoDenormals noDenormals;
    Block block { inputs, outputs, numSamples, nowNs };

    readControls (block);
    findSources (block);
    configureGates();
    configureGains (block);
    measureLatencies (block);
    beginMeetingBlock (block);
    beginClick (block);

    takeVoice (block);
    takeInstrument (block);
    // Voice and instrument must be in the synth chain's buffers by now. The collected MIDI stays
    // valid until the next `collect`.
    synth.process (numSamples, midi.collect (numSamples, format.sampleRate, nowNs));
    mix (block);

    publishStages (block);
    block.levels.publish (meters);
    midi.publishNotes (nowNs);
    publish (bridge.sendLevel, block.levels.network.level());
    // The load is working time divided by the block's duration: 1 ms spent on 480 frames at 48
    // kHz, which last 10 ms, gives 0.1.
    publish (meters.cpuLoad, (float) ((double) (steadyNowNs() - beganNs) / 1.0e6 / format.toMs (numSamples)));
}

void SignalChain::readControls (Block& block) const noexcept
{
    // `publishStages` compares these copies with the controls when it writes automatic gains back,
    // so they must stay as they were read.
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
        block.gains[stage] = controls.gain (stage);

    block.voice.muted = controls.muteVoice;
    block.instrument.muted = controls.muteInstrument;
    block.keys.muted = controls.muteSynth;
    block.monitorInputs = controls.monitorInputs;
}

void SignalChain::findSources (Block& block) noexcept
{
    block.fromMicrophone = microphone.inUse();
    // A separate microphone in use takes precedence over the main device's voice channel. If it
    // has failed the voice is unavailable; there is no falling back to the other input.
    block.voice.available = block.fromMicrophone ? microphone.beginBlock (format.sampleRate, format.blockSize)
                                                 : inputLayout.voiceChannelIndex >= 0;

    if (capture.isEnabled())
    {
        block.captureLock = capture.beginBlock (format.sampleRate, format.blockSize);
        // Without the lock the captured audio must not be read, so the instrument is absent for
        // this block. The driver's instrument channels do not step in.
        block.instrument.available = block.captureLock.owns_lock();
    }
    else
    {
        block.instrument.available = inputLayout.instrumentChannelIndex >= 0;
    }
}

void SignalChain::configureGates() noexcept
{
    configureGate (voiceGate, controls.voiceGate);
    configureGate (instrumentGate, controls.instrumentGate);
}

void SignalChain::configureGains (const Block& block) noexcept
{
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        const bool nothingToHear = (stage == GainStage::voice && ! block.voice.available)
                                   || (stage == GainStage::instrument && ! block.instrument.available);
        auto& settings = controls.autoGain[stage];
        const bool reset = settings.resetRequest.exchange (false);
        // The exchange stands first, so a calibration requested while the source is absent is used
        // up and does not start later by surprise.
        const bool calibrate = settings.calibrateRequest.exchange (false) && ! nothingToHear;
        autoGain[stage].configure (settings.mode, block.gains[stage], settings.targetDb, calibrate, reset);
    }
}

void SignalChain::measureLatencies (Block& block) noexcept
{
    const double driverMs = format.toMs (format.inputLatencySamples);

    // An absent source keeps a latency of 0 and so has no influence on the slowest path below.
    if (block.voice.available)
        block.voice.latencyMs = (block.fromMicrophone ? microphone.latencyMs() : driverMs)
                                + format.toMs (voiceGate.lookaheadSamples() + synth.latency[SynthChain::voice]);

    if (block.instrument.available)
        block.instrument.latencyMs =
            (block.captureLock ? capture.latencyMs() : driverMs)
            + format.toMs (instrumentGate.lookaheadSamples() + synth.latency[SynthChain::instrument]);

    // A plug-in's latency counts only while the plug-in makes the MIDI sound. The block size is
    // added because events are played one block after they arrive: 128 frames at 48 kHz add about
    // 2.7 ms.
    const int pluginSamples = synth.midiSound == MidiSound::plugin ? synth.latency[SynthChain::keys].load() : 0;
    block.keys.latencyMs = format.toMs (pluginSamples + format.blockSize);

    const double slowestMs = std::max ({ block.voice.latencyMs, block.instrument.latencyMs, block.keys.latencyMs });
    // Rounded up to whole milliseconds, so that the published figure is never below the computed
    // one: 7.2 ms becomes 8.
    bridge.inputLatencyMs = (int) std::ceil (slowestMs + bridge.conversionDelayMs());
}

void SignalChain::beginMeetingBlock (Block& block) noexcept
{
    block.meetingLive = bridge.beginBlock (block.nowNs);
    // A meeting can be live while the device runs in a format it cannot use; then nothing is sent
    // and the other participants are not mixed in.
    block.sending = block.meetingLive && MeetingAudioBridge::supportsFormat (format.sampleRate, format.blockSize);
}

void SignalChain::beginClick (const Block& block) noexcept
{
    // When no consistent copy can be had at once, the block goes on with the last one instead of
    // waiting for the writer.
    if (const auto published = bridge.metronome.tryLoad())
        meetingMetronome = *published;

    metronome.beginBlock (meetingMetronome, { .nowUs = block.nowNs / 1000,
                                              .numSamples = block.numSamples,
                                              .outputLatencySamples = format.outputLatencySamples,
                                              .outputCalibrationMs = controls.outputCalibrationMs,
                                              .meetingLive = block.meetingLive,
                                              .localMetronome = controls.localMetronome,
                                              .bpm = controls.bpm,
                                              .numerator = controls.numerator,
                                              .denominator = controls.denominator,
                                              .pulse = controls.pulse,
                                              .clickMuted = controls.clickMuted,
                                              .clickMutedRunId = controls.clickMutedRunId,
                                              .voiceAudible = block.voice.audible(),
                                              .instrumentAudible = block.instrument.audible(),
                                              .voiceLatencyMs = block.voice.latencyMs,
                                              .instrumentLatencyMs = block.instrument.latencyMs,
                                              .midiLatencyMs = block.keys.latencyMs });
}

void SignalChain::takeVoice (Block& block) noexcept
{
    const InputChannel input (block.inputs, inputLayout.voiceChannelIndex);
    SourceBuffer voice (synth, SynthChain::voice);

    for (int i = 0; i < block.numSamples; ++i)
    {
        // An absent voice still runs through tuner, meter, gate and gain as zeros, so that their
        // state moves on with time. The microphone is read once per frame, and only if
        // `beginBlock` allowed it.
        const float raw = ! block.voice.available ? 0.0f : block.fromMicrophone ? microphone.read() : input[i];
        tuner.push (TunerAnalyzer::voice, raw);
        block.levels.voiceInput.add (raw);
        voice.set (i, gateAndGain (centred (raw), voiceGate, autoGain[GainStage::voice]));
    }
}

void SignalChain::takeInstrument (Block& block) noexcept
{
    // Moved into a local, so that the lock is released on return, before the plug-ins and the mix
    // run. `measureLatencies` tests the block's lock and therefore has to come earlier.
    const auto captureLock = std::move (block.captureLock);
    const InputChannel left (block.inputs, inputLayout.instrumentChannelIndex);
    const InputChannel right (block.inputs, inputLayout.instrumentRightIndex);
    SourceBuffer instrument (synth, SynthChain::instrument);

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto raw = ! block.instrument.available ? StereoFrame {}
                         : captureLock                ? capture.read()
                                                      : StereoFrame { left[i], right[i] };
        // The tuner hears the left channel only, while meter and gate get both.
        tuner.push (TunerAnalyzer::instrument, raw.left);
        block.levels.instrumentInput.add (raw);
        instrument.set (i, gateAndGain (raw, instrumentGate, autoGain[GainStage::instrument]));
    }
}

void SignalChain::mix (Block& block) noexcept
{
    const SourceBuffer voices (synth, SynthChain::voice), instruments (synth, SynthChain::instrument),
        sounds (synth, SynthChain::keys);
    auto& levels = block.levels;

    for (int i = 0; i < block.numSamples; ++i)
    {
        // A source that has gone is cut here, after its plug-in, whose tail would otherwise still be heard.
        const auto voice = block.voice.audible() ? voices[i] : StereoFrame {};
        const auto instrument = block.instrument.audible() ? instruments[i] : StereoFrame {};
        // Runs for muted keys too, so that the stage keeps following the sound and its state is
        // current when they are unmuted.
        const float keysGain = autoGain[GainStage::synth].process (magnitude (sounds[i]));
        const auto keys = block.keys.audible() ? sounds[i] * keysGain : StereoFrame {};
        const auto everything = voice + instrument + keys;

        // Called exactly once per frame, whether or not the click is heard, as it moves the
        // metronome on by one sample.
        const float tick = metronome.next();
        const auto click = metronome.route (tick * autoGain[GainStage::click].process (std::abs (tick)));

        // The other participants are left out, so they never get their own sound back through this
        // mix. The click enters only as the part that `route` assigns to the network.
        const auto network = (everything + centred (click.reference)) * mixGain;
        // With input monitoring off, only the keys are heard here, as voice and instrument would
        // otherwise come back to the player. The heard click is added outside `mixGain` and keeps
        // the level its own stage gave it.
        auto headphones = centred (click.heard) + (block.monitorInputs ? everything : keys) * mixGain;
        const auto others = bridge.receive();

        if (block.sending)
        {
            bridge.send (network.left, network.right);
            headphones = headphones + StereoFrame { others.left, others.right };
        }

        writeOutput (block, i, headphones);

        // These levels are taken after muting, whereas the input levels of voice and instrument
        // were taken before gate and gain. A muted source thus still shows its input.
        levels.voice.add (voice);
        levels.instrument.add (instrument);
        levels.synthInput.add (sounds[i]);
        levels.synth.add (keys);
        levels.clickInput.add (tick);
        levels.click.add (click.heard);
        levels.network.add (network);
    }
}

void SignalChain::writeOutput (Block& block, int position, StereoFrame headphones) noexcept
{
    // A single output channel gets the average of both sides, so that nothing panned to the right
    // is lost: 0.8 and 0.2 become 0.5.
    if (block.outputs.size() == 1)
        headphones = centred ((headphones.left + headphones.right) * 0.5f);

    const auto output = headphones * autoGain[GainStage::output].process (magnitude (headphones));
    block.levels.outputPreGain.add (headphones);
    block.levels.output.add (output);

    // The first two channels carry left and right, and further ones are filled with silence.
    // Channels without a buffer are skipped. The limit to full scale applies only to what the
    // driver gets; the output level was measured before it.
    for (std::size_t channel = 0; channel < block.outputs.size(); ++channel)
        if (auto* samples = block.outputs[channel])
            samples[position] = withinFullScale (channel == 0 ? output.left : channel == 1 ? output.right : 0.0f);
}

void SignalChain::publishStages (const Block& block) noexcept
{
    // An automatic stage writes its gain into the user's control, where `readControls` picks it up
    // for the next block. Manual stages leave the control alone and publish only their phase and
    // remaining time.
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        // A slider that the user has moved since the block began keeps its new value.
        if (auto asRead = block.gains[stage]; autoGain[stage].isAutomatic())
            controls.gain (stage).compare_exchange_strong (asRead, autoGain[stage].gain());

        meters.autoGainPhase[stage] = autoGain[stage].phase();
        publish (meters.autoGainSecondsLeft[stage], autoGain[stage].secondsLeft());
    }

    publish (meters.voiceGateGain, voiceGate.gain());
    publish (meters.voiceGateThresholdDb, voiceGate.effectiveThresholdDb());
    publish (meters.voiceGateFloorDb, voiceGate.floorDb());
    publish (meters.instrumentGateGain, instrumentGate.gain());
    publish (meters.instrumentGateThresholdDb, instrumentGate.effectiveThresholdDb());
    publish (meters.instrumentGateFloorDb, instrumentGate.floorDb());
    meters.clickPlaying = metronome.playing();
    meters.beat = metronome.beat();
}
} // namespace corvane
