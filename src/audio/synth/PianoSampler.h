#pragma once

#include "audio/synth/PianoBank.h"
#include "audio/synth/PolyphonicSound.h"

namespace corvane
{

struct PianoVoice : NoteVoice
{
    const PianoSample* sample = nullptr;
    double position = 0.0, increment = 0.0; ///< in frames of the recording
    float attack = 0.0f;
    float gain = 1.0f; ///< falls while the damper is on the string
};

/** The built-in piano: each key plays the nearest recording, transposed. A repeated key rings over itself. */
class PianoSampler final : public PolyphonicSound<PianoVoice>
{
public:
    /** Silent with an empty bank. */
    explicit PianoSampler (PianoBank recordings) : bank (std::move (recordings)) {}

    void render (float* left, float* right, int frames) noexcept override;

    const PianoBank bank;

private:
    void startNote (int channel, int note, float velocity) noexcept override;
    void tune (PianoVoice&) noexcept override;
    void renderVoice (PianoVoice&, float* left, float* right, int frames) const noexcept;
};

} // namespace corvane
