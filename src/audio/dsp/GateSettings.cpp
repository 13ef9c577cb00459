/*
 * Brings gate settings into their ranges and carries them between threads through atomics. Each
 * field is copied on its own, so a `load` during a `store` may mix old and new values.
 */
#include "audio/dsp/GateSettings.h"

#include "audio/dsp/Samples.h"

namespace corvane
{

GateSettings GateSettings::sanitised() const noexcept
{
    constexpr GateSettings defaults;

    auto safe = *this;
    safe.threshold = clampFinite (threshold, -80.0f, 0.0f, defaults.threshold);
    safe.attack = clampFinite (attack, 0.05f, 20.0f, defaults.attack);
    safe.hold = clampFinite (hold, 0.0f, 500.0f, defaults.hold);
    safe.release = clampFinite (release, 5.0f, 1000.0f, defaults.release);
    safe.bufferMs = clampFinite (bufferMs, 0.25f, 10.0f, defaults.bufferMs);
    return safe;
}

GateSettings GateControls::load() const noexcept
{
    // Positional, in the order `GateSettings` declares its fields: two swapped floats would still
    // compile.
    return { enabled, lookahead, threshold, attack, hold, release, bufferMs, adaptive };
}

void GateControls::store (const GateSettings& settings) noexcept
{
    enabled = settings.enabled;
    lookahead = settings.lookahead;
    threshold = settings.threshold;
    attack = settings.attack;
    hold = settings.hold;
    release = settings.release;
    bufferMs = settings.bufferMs;
    adaptive = settings.adaptive;
}

} // namespace corvane
