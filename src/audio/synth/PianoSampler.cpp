/*
 * Starting a note picks the recording with the nearest root and works out how fast to step through
 * it. Rendering then adds each active voice to the buffers, so they must already hold valid
 * samples.
 */
#include "audio/synth/PianoSampler.h"

namespace corvane
{
namespace
{
constexpr double attackSeconds = 0.001;
constexpr double damperTimeConstantSeconds = 0.18;
constexpr float inaudibleGain = 1.0e-5f;
} // namespace

void PianoSampler::render (float* left, float* right, int frames) noexcept
{
    for (auto& voice : voices)
        if (voice.active)
            renderVoice (voice, left, right, frames);
}

void PianoSampler::startNote (int channel, int note, float velocity) noexcept
{
    if (bank.samples.empty())
        return;

    auto& voice = spareVoice();
    claim (voice, channel, note, velocity);
    // The voice keeps a pointer into the bank, so `bank.samples` must not change while a voice can
    // still play.
    voice.sample = &*std::ranges::min_element (
        bank.samples, {}, [note] (const PianoSample& sample) { return std::abs (sample.rootNote - note); });
    tune (voice);
}

void PianoSampler::tune (PianoVoice& voice) noexcept
{
    const auto& sample = *voice.sample;
    const auto semitones = pitchOf (voice) - sample.rootNote - sample.sharpBy;
    // Frames of the recording per output sample. One semitone up from a 44.1 kHz recording at 48
    // kHz gives 1.0595 * 0.91875, about 0.973.
    voice.increment = std::exp2 (semitones / 12.0) * sample.sampleRate / sampleRate;
}

void PianoSampler::renderVoice (PianoVoice& voice, float* left, float* right, int frames) const noexcept
{
    const auto& sound = voice.sample->sound;
    const auto* recordedLeft = sound.getReadPointer (0);
    const auto* recordedRight = sound.getReadPointer (1);
    const auto lastFrame = (double) (sound.getNumSamples() - 1);

    // As on the instrument, a pedal that comes late catches what is left of the note.
    const auto damped = ! voice.held && ! pedalDown (voice.channel);
    // Falls to 37 % every 0.18 s, so a released note at full gain reaches `inaudibleGain` after
    // about 2.1 s.
    const auto decay = damped ? (float) std::exp (-1.0 / (sampleRate * damperTimeConstantSeconds)) : 1.0f;
    const auto attackStep = (float) (1.0 / (sampleRate * attackSeconds));

    // A copy, which the compiler can keep in registers while the buffers are written.
    auto state = voice;

    for (int i = 0; i < frames; ++i)
    {
        // Stopping before the last frame keeps `index + 1` inside the recording for the
        // interpolation below.
        if (state.position >= lastFrame || state.gain <= inaudibleGain)
        {
            state.active = false;
            break;
        }

        const auto index = (int) state.position;
        const auto fraction = (float) (state.position - index);
        const auto level = state.gain * state.velocity * state.attack;
        const auto interpolate = [=] (const float* data)
        { return data[index] + (data[index + 1] - data[index]) * fraction; };

        left[i] += interpolate (recordedLeft) * level;
        right[i] += interpolate (recordedRight) * level;

        state.position += state.increment;
        state.attack = std::min (state.attack + attackStep, 1.0f);
        state.gain *= decay;
    }

    // Also reached after the break, so that the cleared `active` flag gets back to the voice.
    voice = state;
}

} // namespace corvane
