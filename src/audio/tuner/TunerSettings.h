#pragma once

#include <atomic>
#include <cstdint>

namespace corvane
{

/** Stored in the settings file. */
enum class TunerMode : std::int32_t
{
    guitarStrings = 0, ///< heeded by the instrument's tuner alone
    chromatic = 1
};

/** What the user sets for one tuner. Any thread. */
struct TunerSettings
{
    static constexpr int automaticTarget = -1;
    static constexpr double defaultReference = 440.0, minReference = 400.0, maxReference = 480.0;

    std::atomic<int> target { automaticTarget }; ///< or a MIDI note, 0..127
    std::atomic<TunerMode> mode { TunerMode::guitarStrings };
    std::atomic<double> reference { defaultReference }; ///< A4 in Hz
};

} // namespace corvane
