/*
 * Turns a position in quarter notes into beats, finds the latest tick at or before it and restarts
 * a short decaying sine burst when that tick is new and reached in step. The position comes from
 * the caller, with a key naming its grid, or from a sample counter kept here. Both routes pass
 * through `next` and share one memory of the last tick, so a change of key makes the click find
 * its place again.
 */
#include "audio/dsp/MetronomeClick.h"

#include <numbers>

namespace corvane
{
namespace
{
constexpr double downbeatHz = 1600.0, halfBarHz = 1350.0, beatHz = 1100.0, subdivisionHz = 800.0;
constexpr double tickSeconds = 0.035, tickRiseSeconds = 0.001, tickDecayPerSecond = 150.0, tickLevel = 0.3;

constexpr double swingOffset = 2.0 / 3.0;

// Keeps a position that should be whole from being rounded to just before its tick.
constexpr double roundingMargin = 1.0e-9;

// Beyond this the ticks could no longer be numbered.
constexpr double lastPosition = 1.0e15;

constexpr std::int64_t freeRunningGrid = 0;

/** The latest tick at or before a position. */
struct GridTick
{
    std::int64_t beat, index;
    double start; ///< in beats
    bool onBeat;
};

GridTick tickAt (double beats, int pulse)
{
    const auto beat = std::floor (beats + roundingMargin);

    if (pulse == Rhythm::swingPulse)
    {
        // At 5.7 beats the fraction 0.7 has passed two thirds, so this is tick 11, which started
        // at 5.667 and is off the beat.
        const auto second = beats - beat >= swingOffset - roundingMargin;
        return { (std::int64_t) beat, 2 * (std::int64_t) beat + second, beat + second * swingOffset, ! second };
    }

    // With a pulse of 4, position 2.6 gives index 10, a start of 2.5 and, as 10 % 4 is 2, a tick
    // off the beat.
    const auto index = std::floor (pulse * beats + roundingMargin);
    return { (std::int64_t) beat, (std::int64_t) index, index / pulse, (std::int64_t) index % pulse == 0 };
}
} // namespace

Rhythm Rhythm::sanitised (double bpm, int numerator, int denominator, int pulse) noexcept
{
    const auto knownPulse = pulse >= 1 && pulse <= swingPulse && pulse != 5;

    return { .bpm = clampFinite (bpm, 20.0, 300.0, Rhythm {}.bpm),
             .numerator = std::clamp (numerator, 1, 12),
             .denominator = denominator == 8 ? 8 : 4,
             .pulse = knownPulse ? pulse : 1 };
}

void MetronomeClick::prepare (double rate) noexcept
{
    *this = {};
    sampleRate = rate;
}

void MetronomeClick::configure (bool shouldBeEnabled, const Rhythm& wanted) noexcept
{
    // The ticks are numbered differently from here on.
    if (wanted.denominator != rhythm.denominator || wanted.pulse != rhythm.pulse)
        primed = false;

    if (wanted.bpm != rhythm.bpm || ! shouldBeEnabled)
    {
        // Must come before `rhythm` is replaced, because `freePosition` still needs the old tempo.
        // After 48000 samples at 120 bpm and 48 kHz the origin becomes 2.0, and the new tempo
        // carries on from there without a jump.
        freeOrigin = shouldBeEnabled ? freePosition() : 0.0;
        freeSamples = 0;
    }

    enabled = shouldBeEnabled;
    rhythm = wanted;
    currentBeat %= rhythm.numerator;
}

float MetronomeClick::next (double quarterNotes, std::int64_t runKey) noexcept
{
    // A NaN position fails this comparison too and gives silence.
    const auto runs = enabled && std::abs (quarterNotes) < lastPosition;

    if (runKey != grid || ! runs)
    {
        cue (runKey);
        primed = false;
    }

    if (! runs)
        return 0.0f;

    // Before the start, the grid is cued again on every sample, which keeps `lastTick` at -1 so
    // that tick 0 counts as the next one.
    if (quarterNotes < 0.0)
        cue (runKey);
    else
        advanceTo (quarterNotes);

    return render();
}

void MetronomeClick::cue (std::int64_t runKey) noexcept
{
    grid = runKey;
    lastTick = -1;
    primed = true;
    tickSample.reset();
}

float MetronomeClick::nextFreeRunning() noexcept
{
    const auto sample = next (freePosition(), freeRunningGrid);

    if (enabled)
        ++freeSamples;

    return sample;
}

double MetronomeClick::freePosition() const noexcept
{
    return freeOrigin + (double) freeSamples * rhythm.bpm / (60.0 * sampleRate);
}

void MetronomeClick::advanceTo (double quarterNotes) noexcept
{
    const auto beatsPerQuarter = rhythm.denominator / 4.0;
    const auto beats = quarterNotes * beatsPerQuarter;
    const auto latest = tickAt (beats, rhythm.pulse);
    currentBeat = (int) (latest.beat % rhythm.numerator);

    if (primed && latest.index <= lastTick)
        return;

    const auto beatsPerSample = rhythm.bpm / (60.0 * sampleRate) * beatsPerQuarter;
    // Without a known place, a tick sounds only if it was passed less than one sample ago, which
    // is 1/24000 beat at 120 quarter-note beats and 48 kHz.
    const auto inStep = primed ? latest.index == lastTick + 1 : beats - latest.start < beatsPerSample;
    primed = true;
    lastTick = latest.index;

    if (inStep)
        tick (latest.onBeat);
}

void MetronomeClick::tick (bool onBeat) noexcept
{
    const auto halfOfSixEight = rhythm.numerator == 6 && rhythm.denominator == 8 && currentBeat == 3;
    tickSample = 0;

    if (! onBeat)
        frequency = subdivisionHz;
    else if (currentBeat == 0)
        frequency = downbeatHz;
    else
        frequency = halfOfSixEight ? halfBarHz : beatHz;
}

float MetronomeClick::render() noexcept
{
    if (! tickSample)
        return 0.0f;

    const auto seconds = (*tickSample)++ / sampleRate;

    if (seconds >= tickSeconds)
    {
        tickSample.reset();
        return 0.0f;
    }

    // By the cut at 35 ms the decay has reached exp(-5.25), about 0.5 %, so the end makes no
    // audible step.
    const auto envelope = std::exp (-tickDecayPerSecond * seconds) * std::min (seconds / tickRiseSeconds, 1.0);
    return (float) (tickLevel * envelope * std::sin (2.0 * std::numbers::pi * frequency * seconds));
}

} // namespace corvane
