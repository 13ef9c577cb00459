#include "main/MeterState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane
{

TEST (MeterState, RisesAtOnceHoldsItsMarksForTwoSecondsAndThenFalls)
{
    MeterState meter;
    meter.advance (4.0f, true, 0.04);
    EXPECT_EQ (meter, (MeterState { 0.0f, 0.0f, 2.0f, 2.0f }));

    // However long the window stalled, it counts for a second; a broken peak counts as silence.
    meter.advance (INFINITY, false, 30.0);
    EXPECT_EQ (meter, (MeterState { -24.0f, 0.0f, 1.0f, 1.0f }));

    meter.advance (NAN, false, 1.0);
    meter.advance (0.0f, false, 1.0);
    EXPECT_EQ (meter, (MeterState { -60.0f, -12.0f, 0.0f, 0.0f }));

    meter.advance (0.1f, false, 1.0);
    EXPECT_FLOAT_EQ (meter.peakDb, -20.0f) << "the mark never falls below the bar";
}

} // namespace corvane
