#pragma once

#include "audio/MetronomeBlock.h"

#include <cstdint>
#include <optional>

namespace corvane
{

/** Tells the meeting's time at the start of each audio block.

    Callbacks arrive with jitter and the clock estimate moves, so the time is counted in samples and only drawn
    gently towards the estimate. Audio thread only. */
class MeetingClock
{
public:
    /** In microseconds. Empty while the offset to the meeting's clock cannot be trusted. */
    std::optional<double> beginBlock (const MetronomeBlock&, std::int64_t nowUs, double blockUs) noexcept;

    /** The next block takes the estimate as it is. */
    void restartCounting() noexcept { count.reset(); }

private:
    struct Count
    {
        double nextBlockUs, lastEstimateUs;
    };

    bool takeOffset (const MetronomeBlock&, std::int64_t nowUs) noexcept;

    double offsetUs = 0.0;
    std::int64_t holdUntilUs = 0;
    bool offsetHeld = false; ///< the offset in use has gone stale
    std::optional<Count> count;
};

} // namespace corvane
