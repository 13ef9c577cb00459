/*
 * Filters the level error, turns it into a wanted ratio and lets the exact ratio creep towards
 * that, publishing it only in steps worth a kernel rebuild.
 */
#include "rtc/DriftControl.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr double ppm = 1.0e-6;

constexpr double smoothingPerBlock = 0.002; // a time constant of five seconds
constexpr double deadBandFrames = 16.0;
constexpr double correctionPerFrame = 5 * ppm;
constexpr double maxCorrection = 2000 * ppm;
constexpr double maxSlewPerBlock = 2 * ppm;
constexpr double minAppliedStep = 20 * ppm;
} // namespace

bool DriftControl::update (double excessFrames) noexcept
{
    smoothedExcess += (excessFrames - smoothedExcess) * smoothingPerBlock;

    // A smoothed excess of 100 frames lies 84 beyond the dead band, which asks for a ratio of
    // 1.00042.
    const auto beyondDeadBand = smoothedExcess - std::clamp (smoothedExcess, -deadBandFrames, deadBandFrames);
    const auto wanted = 1.0 + std::clamp (beyondDeadBand * correctionPerFrame, -maxCorrection, maxCorrection);
    exactRatio += std::clamp (wanted - exactRatio, -maxSlewPerBlock, maxSlewPerBlock);

    // At 2 ppm per block, the exact ratio needs about ten blocks to move far enough for a new
    // step.
    if (std::abs (exactRatio - appliedRatio) < minAppliedStep)
        return false;

    appliedRatio = exactRatio;
    return true;
}
} // namespace corvane
