#pragma once

#include <cstdint>

namespace corvane
{

/** One state of the metronome that a meeting shares. Times are on the meeting clock: the host's steady clock. */
struct MetronomeState
{
    std::int64_t revision = 0; ///< its place in the host's sequence of states; 0 means no state
    std::int64_t startUs = 0;  ///< when it takes effect, which is the first beat of a bar
    double bpm = 120.0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int32_t pulse = 1; ///< how the click subdivides a beat: 1, 2, 3, 4, 6 or 7
    bool playing = false;
    std::int64_t runId = 0; ///< the revision that started this run; 0 before the first

    bool operator== (const MetronomeState&) const = default;
};

/** Whether every field is within its range. Whole numbers must survive a JSON reader that uses doubles. */
constexpr bool isValidMetronomeState (const MetronomeState& state) noexcept
{
    constexpr std::int64_t maxExactInteger = (std::int64_t { 1 } << 53) - 1;
    constexpr auto within = [] (auto value, auto low, auto high) { return value >= low && value <= high; };

    return within (state.revision, 0, maxExactInteger) && within (state.startUs, 0, maxExactInteger)
           && within (state.bpm, 20.0, 300.0) && within (state.numerator, 1, 12)
           && (state.denominator == 4 || state.denominator == 8) && within (state.pulse, 1, 7) && state.pulse != 5
           && within (state.runId, 0, state.revision);
}

} // namespace corvane
