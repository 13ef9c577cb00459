#pragma once

#include "core/MetronomeState.h"

#include <cstdint>

namespace corvane
{
/** This participant's part in a rhythm check. */
enum class RhythmRole : std::int32_t
{
    none = 0,
    performer = 1,
    listener = 2
};

/** Everything the audio thread needs to click in time with a meeting, published as one consistent whole.
    The default value means "no meeting". */
struct MetronomeBlock
{
    MetronomeState currentMetronome;
    /** Takes over at its start time if its revision is the newer one. */
    MetronomeState pendingMetronome;
    /** Meeting clock minus local steady clock; 0 on the host. */
    double clockOffsetUs = 0.0;
    /** Local steady-clock time until which the offset counts as fresh. */
    std::int64_t clockValidUntilUs = 0;
    /** The meeting's metronome governs the click, whether or not it is playing. */
    bool meetingMetronome = false;
    bool clockReady = false;
    RhythmRole rhythmRole = RhythmRole::none;
};
} // namespace corvane
