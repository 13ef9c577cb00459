#pragma once

#include <array>
#include <cstdint>

namespace corvane
{
/** Estimates a partner's steady clock minus ours from answered probes, in microseconds.

    The probe with the shortest recent round trip is believed, having had the least room for one-sided delay.
    The offset in use glides towards that estimate, so that a running click bends rather than stumbles; it steps only
    when the estimate jumps, and must then prove stable again. The members are public to be read, not written. */
class ClockEstimator
{
public:
    /** t0 and t3 are our times of the ping and the pong, t1 and t2 the partner's. True when the sample was used. */
    bool addSample (std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3);

    /** Moves the applied offset by at most 0.2 % of the time since the last call, and returns it. */
    double advance (std::int64_t nowUs);

    /** Four samples in a row have agreed, and the last is younger than 3 s. */
    bool stableAt (std::int64_t nowUs) const;

    /** How wrong the applied offset can be: the way still to glide, half the round trip, and drift since then. */
    double errorBoundUs() const;

    int stableCount = 0;
    std::int64_t lastSampleUs = 0, bestSampleUs = 0;
    double estimateUs = 0.0, appliedUs = 0.0, lastRttUs = 0.0;
    std::uint64_t accepted = 0, invalid = 0, tooSlow = 0, gapResets = 0, jumps = 0;

private:
    struct Sample
    {
        std::int64_t t3 = 0;
        double rtt = 0.0, offset = 0.0;
    };

    const Sample& bestSample (std::int64_t nowUs) const;
    void testForJump();

    std::array<Sample, 24> samples;
    std::uint64_t writeIndex = 0; // samples since the last gap
    std::int64_t slewTimeUs = 0;
    double halfBestRttUs = 0.0;
};
} // namespace corvane
