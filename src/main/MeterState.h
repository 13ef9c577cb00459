#pragma once

namespace corvane
{

/** What one channel strip's level meter shows. */
struct MeterState
{
    /** The left end of the scale; the right end is 0 dB. */
    static constexpr float floorDb = -60.0f;

    float levelDb = floorDb;
    float peakDb = floorDb;
    float peakHoldSeconds = 0.0f;

    /** The clip mark is drawn while this is above 0. */
    float clipHoldSeconds = 0.0f;

    /** Takes the linear peak of the time that has passed. The bar rises at once and falls slowly. */
    void advance (float peak, bool clipped, double elapsedSeconds) noexcept;

    bool operator== (const MeterState&) const = default;
};

} // namespace corvane
