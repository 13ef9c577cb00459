#include "audio/dsp/MeetingClock.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
// Two quartz clocks part by far less than a millisecond in this time, so a late estimate need not stop the click.
constexpr std::int64_t staleOffsetHoldUs = 2'000'000;

// An estimate that comes back further off than this would be heard as a stumble; the click starts over instead.
constexpr double maxOffsetJumpUs = 15'000.0;

// After a longer pause between blocks the count of samples says nothing about the time.
constexpr double maxBlockGapUs = 250'000.0;

// Of a block's duration: more than any sound card drifts, less than anyone hears.
constexpr double maxSlew = 0.002;
} // namespace

std::optional<double> MeetingClock::beginBlock (const MetronomeBlock& shared, std::int64_t nowUs,
                                                double blockUs) noexcept
{
    if (! takeOffset (shared, nowUs))
    {
        count.reset();
        return std::nullopt;
    }

    const auto estimateUs = (double) nowUs + offsetUs;
    auto startUs = estimateUs;

    if (count && estimateUs >= count->lastEstimateUs && estimateUs - count->lastEstimateUs <= maxBlockGapUs)
        startUs =
            std::clamp (estimateUs, count->nextBlockUs - maxSlew * blockUs, count->nextBlockUs + maxSlew * blockUs);

    count = Count { startUs + blockUs, estimateUs };
    return startUs;
}

bool MeetingClock::takeOffset (const MetronomeBlock& shared, std::int64_t nowUs) noexcept
{
    const auto mayHold = nowUs < holdUntilUs;

    if (! shared.clockReady || nowUs >= shared.clockValidUntilUs)
    {
        offsetHeld = true;
        return mayHold;
    }

    const auto jumped = offsetHeld && mayHold && std::abs (offsetUs - shared.clockOffsetUs) > maxOffsetJumpUs;
    offsetHeld = false;
    offsetUs = shared.clockOffsetUs;
    holdUntilUs = shared.clockValidUntilUs + staleOffsetHoldUs;
    return ! jumped;
}

} // namespace corvane
