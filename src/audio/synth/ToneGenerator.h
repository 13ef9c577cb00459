#pragma once

#include "audio/synth/PolyphonicSound.h"

namespace corvane
{

struct ToneVoice : NoteVoice
{
    float envelope = 0.0f;
    double phase = 0.0, increment = 0.0; ///< in cycles
    std::size_t harmonics = 0;           ///< of the organ: as many as fit below half the rate
};

/** The computed sounds, the same on both sides: a test sine and a church organ.
    They hold their level as long as the key or the pedal is down, and a repeated note restarts its own voice. */
class ToneGenerator final : public PolyphonicSound<ToneVoice>
{
public:
    enum class Kind
    {
        sine,
        organ
    };

    explicit ToneGenerator (Kind);

    void render (float* left, float* right, int frames) noexcept override;

private:
    struct OrganTable;

    void startNote (int channel, int note, float velocity) noexcept override;
    void tune (ToneVoice&) noexcept override;
    float sampleOf (const ToneVoice&) const noexcept;

    const OrganTable* organ = nullptr; ///< none for the sine
};

} // namespace corvane
