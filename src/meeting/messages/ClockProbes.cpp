/*
 * Paces the pings to one partner and matches the pongs to them by t0. pingWasSent must record a
 * ping before its pong arrives, or the answer counts as unmatched and does not reach the
 * estimator.
 */
#include "meeting/messages/ClockProbes.h"

#include "meeting/messages/MessageValues.h"
#include "meeting/messages/PartnerLink.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr std::int64_t fastIntervalUs = 100'000, slowIntervalUs = 500'000;

// At the fast rate this covers the longest round trip that the estimator accepts.
constexpr std::size_t maxOutstandingPings = 21;
} // namespace

bool ClockProbes::isPingDue (double rttMs, std::int64_t nowUs) const
{
    // A round trip that is not finite is ignored, so stability alone then sets the pace.
    const bool slow = estimator.stableAt (nowUs) || (std::isfinite (rttMs) && rttMs >= distantRttMs);
    return nowUs - lastPingSentUs >= (slow ? slowIntervalUs : fastIntervalUs);
}

void ClockProbes::pingWasSent (std::int64_t t0)
{
    ++pingsSent;
    lastPingSentUs = t0;
    outstandingPings.push_back (t0);

    if (outstandingPings.size() > maxOutstandingPings)
    {
        // A pong for the ping dropped here will count as unmatched.
        outstandingPings.pop_front();
        ++droppedPings;
    }
}

void ClockProbes::receivePong (const juce::var& message, std::int64_t arrivalUs)
{
    std::int64_t t0 = 0, t1 = 0, t2 = 0;

    if (! (readCount (message["t0"], t0) && readCount (message["t1"], t1) && readCount (message["t2"], t2)))
        return;

    ++pongsReceived;

    // Erasing the time makes a second pong with the same t0 find nothing.
    if (std::erase (outstandingPings, t0) > 0)
    {
        estimator.addSample (t0, t1, t2, arrivalUs);
        return;
    }

    ++unmatchedPongs;
    unmatchedPongAgeUs = std::max<std::int64_t> (0, arrivalUs - t0);
}
} // namespace corvane
