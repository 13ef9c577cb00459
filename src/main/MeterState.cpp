#include "main/MeterState.h"

#include <algorithm>
#include <cmath>

namespace corvane
{

void MeterState::advance (float peak, bool clipped, double elapsedSeconds) noexcept
{
    constexpr auto levelFallDbPerSecond = 24.0f, peakFallDbPerSecond = 12.0f, holdSeconds = 2.0f;

    // After a stalled window the meter goes on from where it was, so that a peak is still seen.
    const auto seconds =
        std::isfinite (elapsedSeconds) ? static_cast<float> (std::clamp (elapsedSeconds, 0.0, 1.0)) : 0.0f;
    const auto db =
        std::isfinite (peak) && peak > 0.0f ? std::clamp (20.0f * std::log10 (peak), floorDb, 0.0f) : floorDb;

    levelDb = std::max (levelDb - levelFallDbPerSecond * seconds, db);
    clipHoldSeconds = clipped ? holdSeconds : std::max (0.0f, clipHoldSeconds - seconds);

    if (db >= peakDb)
    {
        peakDb = db;
        peakHoldSeconds = holdSeconds;
    }
    else if (peakHoldSeconds > 0.0f)
    {
        peakHoldSeconds = std::max (0.0f, peakHoldSeconds - seconds);
    }
    else
    {
        peakDb = std::max (peakDb - peakFallDbPerSecond * seconds, levelDb);
    }
}

} // namespace corvane
