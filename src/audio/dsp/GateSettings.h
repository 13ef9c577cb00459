#pragma once

#include <atomic>

namespace corvane
{

/** What the user sets for one noise gate. The fields are named after their settings keys. */
struct GateSettings
{
    bool enabled = false;
    bool lookahead = false;
    float threshold = -45.0f; ///< dBFS, -80..0
    float attack = 0.5f;      ///< ms, 0.05..20
    float hold = 50.0f;       ///< ms, 0..500
    float release = 120.0f;   ///< ms, 5..1000
    float bufferMs = 2.0f;    ///< the lookahead time, 0.25..10
    bool adaptive = false;

    /** A copy with every number inside its range; NaN and infinity become the default. */
    [[nodiscard]] GateSettings sanitised() const noexcept;

    bool operator== (const GateSettings&) const = default;
};

/** `GateSettings` on their way from the user interface to the audio thread. Any thread; each field is on its own. */
struct GateControls
{
    std::atomic<bool> enabled { GateSettings {}.enabled };
    std::atomic<bool> lookahead { GateSettings {}.lookahead };
    std::atomic<float> threshold { GateSettings {}.threshold };
    std::atomic<float> attack { GateSettings {}.attack };
    std::atomic<float> hold { GateSettings {}.hold };
    std::atomic<float> release { GateSettings {}.release };
    std::atomic<float> bufferMs { GateSettings {}.bufferMs };
    std::atomic<bool> adaptive { GateSettings {}.adaptive };

    /** Asks the gate to forget the noise floor it has learned. The audio thread takes it back. */
    std::atomic<bool> resetFloorRequest { false };

    [[nodiscard]] GateSettings load() const noexcept;
    void store (const GateSettings&) noexcept;
};

} // namespace corvane
