#pragma once

#include "meeting/messages/ClockEstimator.h"

#include <juce_core/juce_core.h>

#include <deque>

namespace corvane
{
/** The pings sent to one partner, and the estimate that their answers feed. */
struct ClockProbes
{
    /** Often until the estimate is stable, seldom afterwards or over a slow link. */
    bool isPingDue (double rttMs, std::int64_t nowUs) const;

    void pingWasSent (std::int64_t t0);

    /** Only the first answer to a ping of our own counts. */
    void receivePong (const juce::var& message, std::int64_t arrivalUs);

    ClockEstimator estimator;
    std::int64_t lastPingSentUs = 0;
    std::deque<std::int64_t> outstandingPings;
    std::uint64_t pingsSent = 0, pingFailures = 0, droppedPings = 0;
    std::uint64_t pongsReceived = 0, pongFailures = 0, unmatchedPongs = 0;
    std::int64_t unmatchedPongAgeUs = 0;
};
} // namespace corvane
