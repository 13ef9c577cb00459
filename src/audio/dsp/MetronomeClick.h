#pragma once

#include "audio/dsp/Samples.h"

#include <cstdint>
#include <optional>

namespace corvane
{

/** A tempo and a metre, every value inside its range. */
struct Rhythm
{
    /** Two ticks to a beat, the second at two thirds of it. Any other pulse is that many even ticks. */
    static constexpr int swingPulse = 7;

    double bpm = 120.0;  ///< quarter notes per minute, 20..300
    int numerator = 4;   ///< 1..12
    int denominator = 4; ///< 4 or 8: the note that is one beat
    int pulse = 1;       ///< 1, 2, 3, 4, 6 or `swingPulse`

    static Rhythm sanitised (double bpm, int numerator, int denominator, int pulse) noexcept;

    double barUs() const noexcept { return 60.0e6 / bpm * numerator * 4.0 / denominator; }
};

/** Turns positions on a beat grid into the sound of a metronome. Audio thread only. */
class MetronomeClick
{
public:
    /** Silent and off the grid. */
    void prepare (double rate) noexcept;

    void configure (bool enabled, const Rhythm&) noexcept;

    /** The sample at a position, counted from the start of the grid that `runKey` names.
        Only a tick that is reached in step sounds: a jump, or a new grid, finds its place silently. */
    float next (double quarterNotes, std::int64_t runKey) noexcept;

    /** Stands just before the start of this grid, so that its first tick sounds even if it is reached late. */
    void cue (std::int64_t runKey) noexcept;

    /** The next sample on the click's own grid, which starts with a downbeat whenever the click is enabled. */
    float nextFreeRunning() noexcept;

    /** Within the bar, from 0. */
    int beat() const noexcept { return currentBeat; }

private:
    double freePosition() const noexcept;
    void advanceTo (double quarterNotes) noexcept;
    void tick (bool onBeat) noexcept;
    float render() noexcept;

    double sampleRate = defaultProcessingRate;
    bool enabled = false;
    Rhythm rhythm;

    // Counted in whole samples since the tempo last changed: a running sum would drift off the sample in minutes.
    double freeOrigin = 0.0;
    std::int64_t freeSamples = 0;

    std::int64_t grid = -1, lastTick = -1;
    bool primed = false; ///< `lastTick` tells where on the grid we are
    int currentBeat = 0;

    std::optional<int> tickSample; ///< empty between ticks
    double frequency = 0.0;
};

} // namespace corvane
