#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvane
{
/** A message as it crosses a data channel: JSON text, or one of the compact forms that stand for the same object. */
struct Envelope
{
    static Envelope ofText (const juce::var& message);

    /** The JSON object inside; void when there is none. Safe for any bytes. */
    juce::var open() const;

    juce::MemoryBlock bytes;
    bool binary = false;
};

/** Bounds what one partner can make us parse: 128 messages a second of at most 8 KiB, over both channels. */
class MessageLimiter
{
public:
    /** An oversized message is refused without being counted. */
    bool admit (std::size_t bytes, std::int64_t arrivalUs);

private:
    std::int64_t messageWindowStartUs = 0;
    int messageWindowCount = 0;
};
} // namespace corvane
