#pragma once

#include "plugins/PluginFailure.h"

#include <cstdint>

namespace corvane
{

/** What a host was doing when it failed: one of the commands, or exchanging audio.
    The values appear in the diagnostics log. */
enum class PluginHostEvent : std::int32_t
{
    none = 0,
    load = 1,
    prepare = 2,
    release = 3,
    snapshot = 4,
    program = 5,
    showEditor = 6,
    hideEditor = 7,
    shutdown = 8,
    audio = 9
};

/** The last failure of a slot's host processes, and the slot's counters since it was made. */
struct PluginHostDiagnostics
{
    PluginHostEvent lastEvent = PluginHostEvent::none;
    PluginFailure reason = PluginFailure::none;
    std::int32_t exitCode = 0; ///< 128 plus the signal's number for a host that a signal ended; 0 when unknown.
    bool exitKnown = false;

    std::uint64_t events = 0; ///< Failures recorded.
    std::uint64_t restarts = 0;
    std::uint64_t timeouts = 0;
    std::uint64_t lateBlocks = 0; ///< Audio blocks that lacked some of the host's output.
    std::int64_t lateFrames = 0;

    double lastCommandMs = 0.0;
    double eventMs = 0.0; ///< How long the failed command, the stall or the shutdown took.
};

} // namespace corvane
