#pragma once

#include "audio/AudioEngine.h"
#include "audio/BlockLevels.h"
#include "audio/InputLayout.h"
#include "audio/StreamFormat.h"
#include "audio/dsp/AutoGain.h"
#include "audio/dsp/Metronome.h"
#include "audio/dsp/NoiseGate.h"

#include <span>

namespace corvane
{
/** What happens to the sound in each block of the main device.

        voice ------ tuner - gate - gain - plug-in --+
        instrument - tuner - gate - gain - plug-in --+--> network mix --> meeting
        MIDI ------------- sound or plug-in - gain --+
                                                     +--> headphone mix - gain --> outputs
        click - gain; the meeting's sound -----------+

    `process` belongs to the audio thread, and never allocates, waits or logs. The rest never overlaps it. */
class SignalChain
{
public:
    SignalChain (AudioEngine&, MidiIntake&, SeparateMicrophone&, CapturedInstrument&);

    /** Where the main device delivers the sources. */
    InputLayout inputLayout;

    /** Starts every stage afresh. The synth chain must have been prepared for the same format. */
    void prepare (const StreamFormat&);

    /** `numSamples` lies within the prepared block size; any channel may be null. */
    void process (std::span<const float* const> inputs, std::span<float* const> outputs, int numSamples,
                  std::int64_t nowNs) noexcept;

private:
    struct Block;

    void readControls (Block&) const noexcept;
    void findSources (Block&) noexcept;
    void configureGates() noexcept;
    void configureGains (const Block&) noexcept;
    void measureLatencies (Block&) noexcept;
    void beginMeetingBlock (Block&) noexcept;
    void beginClick (const Block&) noexcept;
    void takeVoice (Block&) noexcept;
    void takeInstrument (Block&) noexcept;
    void mix (Block&) noexcept;
    void writeOutput (Block&, int position, StereoFrame headphones) noexcept;
    void publishStages (const Block&) noexcept;

    MeetingAudioBridge& bridge;
    SynthChain& synth;
    TunerAnalyzer& tuner;
    AudioControls& controls;
    AudioMeters& meters;
    MidiIntake& midi;
    SeparateMicrophone& microphone;
    CapturedInstrument& capture;

    StreamFormat format;
    NoiseGate voiceGate, instrumentGate;
    std::array<AutoGain, GainStage::count> autoGain;
    Metronome metronome;
    /** The last consistent copy of what the meeting has published. */
    MetronomeBlock meetingMetronome;
};
} // namespace corvane
