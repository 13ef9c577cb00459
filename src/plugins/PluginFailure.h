#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvane
{

/** Why a plug-in's source is muted. The values appear in the diagnostics log. */
enum class PluginFailure : std::int32_t
{
    none = 0,
    hostEnded = 1,
    notResponding = 2,  ///< A command timed out or was cancelled, the host stalled, or a ring overflowed.
    exchangeError = 3,  ///< An invalid block, a failed command or an invalid reply.
    latencyInvalid = 4, ///< The latency is out of range, or changed while audio ran.
    signalInvalid = 5,
    hostNotStarted = 6 ///< Also a restart that did not bring the plug-in back.
};

/** What the user is told about a failure; empty for `none`. */
juce::String describe (PluginFailure);

} // namespace corvane
