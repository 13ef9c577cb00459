#pragma once

#include "core/MetronomeState.h"

#include <juce_core/juce_core.h>

namespace corvane
{

juce::var metronomeToVar (const MetronomeState&);

/** Writes `out` only when the value is a valid state. */
bool metronomeFromVar (const juce::var& value, MetronomeState& out);

/** Reads the host's "metro-state"; false, with nothing written, when it contradicts itself.
    `starterTracked` is false for an older host, which does not say who started the run. */
bool parseMetroState (const juce::var& message, MetronomeState& current, MetronomeState& pending,
                      juce::String& starterId, bool& starterTracked);

} // namespace corvane
