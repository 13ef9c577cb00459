/*
 * Keeps a ring of recent probe samples and derives two offsets from it: the estimate, taken from
 * the best sample, and the applied one, which follows it. addSample refreshes the estimate and
 * lets testForJump choose between gliding and stepping. advance does the gliding, so it must be
 * called regularly with the same clock that gives t0 and t3.
 */
#include "meeting/messages/ClockEstimator.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

namespace corvane
{
namespace
{
constexpr std::int64_t maxRoundTripUs = 2'000'000, maxGapUs = 3'000'000, maxSampleAgeUs = 5'000'000;
constexpr int samplesToBeStable = 4;

// A stable clock may be clicking already, so it takes more to make it step.
constexpr double settlingJumpUs = 20'000.0, stableJumpUs = 100'000.0;

constexpr double maxSlewRate = 0.002, maxDriftRate = 0.0005;
constexpr std::int64_t maxSlewSpanUs = 100'000;
} // namespace

bool ClockEstimator::addSample (std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3)
{
    // The partner cannot have held the probe for longer than the whole trip took. Signs are tested
    // first, so the subtractions cannot overflow.
    if (t0 < 0 || t1 < 0 || t2 < t1 || t3 < t0 || t2 - t1 > t3 - t0)
    {
        ++invalid;
        return false;
    }

    if (t3 - t0 > maxRoundTripUs)
    {
        ++tooSlow;
        return false;
    }

    // Restarting the index drops the older samples, and the next one is then applied at once.
    if (lastSampleUs != 0 && t3 - lastSampleUs >= maxGapUs)
    {
        ++gapResets;
        writeIndex = 0;
    }

    ++accepted;
    lastSampleUs = t3;
    lastRttUs = (double) ((t3 - t0) - (t2 - t1));
    // Times 1000, 6000, 6200 and 1600 give a round trip of 600 - 200 = 400 and an offset of (5000
    // + 4600) / 2 = 4800.
    samples[writeIndex++ % samples.size()] = { t3, lastRttUs, ((double) (t1 - t0) + (double) (t2 - t3)) / 2.0 };

    const auto& best = bestSample (t3);
    estimateUs = best.offset;
    bestSampleUs = best.t3;
    halfBestRttUs = best.rtt / 2.0;

    if (writeIndex == 1)
    {
        appliedUs = estimateUs;
        slewTimeUs = t3;
    }

    testForJump();
    return true;
}

double ClockEstimator::advance (std::int64_t nowUs)
{
    // 10 ms allow a step of 20 us. The cap of 100 ms limits any call to 200 us, even after a long
    // pause.
    const auto maxStepUs = maxSlewRate * (double) std::clamp<std::int64_t> (nowUs - slewTimeUs, 0, maxSlewSpanUs);
    slewTimeUs = nowUs;
    appliedUs += std::clamp (estimateUs - appliedUs, -maxStepUs, maxStepUs);
    return appliedUs;
}

bool ClockEstimator::stableAt (std::int64_t nowUs) const
{
    return stableCount >= samplesToBeStable && nowUs >= lastSampleUs && nowUs - lastSampleUs < maxGapUs;
}

double ClockEstimator::errorBoundUs() const
{
    const auto driftUs = maxDriftRate * (double) std::max<std::int64_t> (0, slewTimeUs - bestSampleUs);
    return std::abs (estimateUs - appliedUs) + halfBestRttUs + driftUs;
}

const ClockEstimator::Sample& ClockEstimator::bestSample (std::int64_t nowUs) const
{
    // The sample just written is recent, so an old one never wins.
    const auto rank = [nowUs] (const Sample& s) { return std::tuple (nowUs - s.t3 > maxSampleAgeUs, s.rtt); };
    // False sorts before true, so recent samples come first and the shortest trip wins among them.
    // At least one sample must have been written.
    const auto filled = std::span (samples).first (std::min<std::size_t> (writeIndex, samples.size()));
    return *std::ranges::min_element (filled, {}, rank);
}

void ClockEstimator::testForJump()
{
    // Half the round trip is the possible error of the offset, so a smaller difference proves no
    // jump.
    const auto thresholdUs = std::max (halfBestRttUs, stableCount >= samplesToBeStable ? stableJumpUs : settlingJumpUs);

    if (std::abs (estimateUs - appliedUs) <= thresholdUs)
    {
        ++stableCount;
        return;
    }

    ++jumps;
    appliedUs = estimateUs;
    stableCount = 0;
}
} // namespace corvane
