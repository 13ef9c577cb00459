#pragma once

#include <atomic>
#include <cstdint>

namespace corvane
{

/** Stored in the settings file. Any other value behaves as `manual`. */
enum class AutoGainMode : std::int32_t
{
    manual = 0,      ///< the slider is the gain
    calibration = 1, ///< on request, listens for ten seconds and then keeps the gain it found
    continuous = 2   ///< follows the peaks all the time
};

/** What a gain stage is doing, for the user to see. */
enum class AutoGainPhase : std::int32_t
{
    idle = 0,
    calibrating = 1,
    calibrated = 2,
    noSignal = 3, ///< the calibration heard nothing above -50 dBFS
    continuous = 4,
    inputClipped = 5 ///< calibrated, but the input reached full scale
};

/** The user's side of one gain stage. Any thread; the audio thread takes the requests back. */
struct AutoGainSettings
{
    static constexpr float defaultTargetDb = -6.0f, minTargetDb = -18.0f, maxTargetDb = -1.0f;

    std::atomic<AutoGainMode> mode { AutoGainMode::manual };
    std::atomic<float> targetDb { defaultTargetDb };
    std::atomic<bool> calibrateRequest { false };
    std::atomic<bool> resetRequest { false };
};

} // namespace corvane
