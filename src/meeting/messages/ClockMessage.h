#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/*  Clock probes. A ping carries t0, its sender's time. The pong returns it with t1 and t2, the responder's times
    at the ping's arrival and at its own departure. */

namespace corvane
{
juce::var makeClockPing (std::int64_t t0);
juce::var makeClockPong (std::int64_t t0, std::int64_t t1, std::int64_t t2);

/** The tag "QCK1", a kind byte (1 ping, 2 pong) and the times as 64 bits each; nothing for an invalid probe. */
juce::MemoryBlock encodeClockMessage (const juce::var& message);

/** Turns the compact form back into the JSON form. */
bool decodeClockMessage (const void* data, std::size_t size, juce::var& message);
} // namespace corvane
