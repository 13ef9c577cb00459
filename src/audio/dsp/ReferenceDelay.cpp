/*
 * A ring buffer returns each click `delay` samples later, and a new path or run restarts it by
 * resetting its counters.
 */
#include "audio/dsp/ReferenceDelay.h"

#include <algorithm>

namespace corvane
{

void ReferenceDelay::set (Path newPath, std::int64_t runId, int delaySamples) noexcept
{
    if (newPath != path || runId != run)
        writePosition = fill = 0;

    path = newPath;
    run = runId;

    // A jump would cut or repeat a tick.
    const auto target = std::clamp (delaySamples, 0, maxDelaySamples);
    delay = fill > 0 ? std::clamp (target, delay - 1, delay + 1) : target;
}

float ReferenceDelay::process (float click) noexcept
{
    if (run == 0)
        return 0.0f;

    constexpr auto length = maxDelaySamples + 1;

    line[(std::size_t) writePosition] = click;
    // The line is not cleared on a restart, so `fill` must hold back old samples: a delay of 3 is
    // silent for three calls.
    const auto delayed = fill >= delay ? line[(std::size_t) ((writePosition - delay + length) % length)] : 0.0f;

    writePosition = (writePosition + 1) % length;
    fill = std::min (fill + 1, length);
    return delayed;
}

} // namespace corvane
