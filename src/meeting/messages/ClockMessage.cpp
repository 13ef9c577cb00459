/*
 * Converts clock probes between their JSON form and a compact binary one. Both directions use the
 * same fixed order of tag, kind and times, so encoder and decoder must change together. Decoding
 * rebuilds the JSON through the same two functions that make fresh probes.
 */
#include "meeting/messages/ClockMessage.h"

#include "core/Json.h"
#include "meeting/messages/CompactBytes.h"
#include "meeting/messages/MessageValues.h"

namespace corvane
{
namespace
{
constexpr std::uint32_t clockTag = 0x314b4351; // "QCK1"
constexpr char pingKind = 1, pongKind = 2;
} // namespace

juce::var makeClockPing (std::int64_t t0)
{
    return makeJsonObject ({ { "type", "clock-ping" }, { "t0", juce::int64 { t0 } } });
}

juce::var makeClockPong (std::int64_t t0, std::int64_t t1, std::int64_t t2)
{
    return makeJsonObject ({ { "type", "clock-pong" },
                             { "t0", juce::int64 { t0 } },
                             { "t1", juce::int64 { t1 } },
                             { "t2", juce::int64 { t2 } } });
}

juce::MemoryBlock encodeClockMessage (const juce::var& message)
{
    const auto type = message["type"].toString();
    const bool pong = type == "clock-pong";

    juce::MemoryOutputStream out;
    // JUCE writes the low byte first, which puts the tag's letters in reading order.
    out.writeInt (clockTag);
    out.writeByte (pong ? pongKind : pingKind);

    const auto writeTime = [&] (const char* name)
    {
        std::int64_t time = 0;
        return readCount (message[name], time) && out.writeInt64 (time);
    };

    // Writing stops at the first missing or unacceptable time, and the partial output is dropped.
    // A valid ping takes 4 + 1 + 8 = 13 bytes, a pong 29.
    const bool valid =
        pong ? writeTime ("t0") && writeTime ("t1") && writeTime ("t2") : type == "clock-ping" && writeTime ("t0");

    return valid ? out.getMemoryBlock() : juce::MemoryBlock();
}

bool decodeClockMessage (const void* data, std::size_t size, juce::var& message)
{
    CompactReader in (data, size);
    const auto tag = in.readUint32();
    const auto kind = in.readByte();
    const bool pong = kind == pongKind;
    const auto t0 = in.readCount();
    const auto t1 = pong ? in.readCount() : 0;
    const auto t2 = pong ? in.readCount() : 0;

    // Read errors are checked once, before any value is used. Leftover bytes are refused too, and
    // `message` then stays untouched.
    if (tag != clockTag || ! (pong || kind == pingKind) || in.failed() || ! in.unread().empty())
        return false;

    message = pong ? makeClockPong (t0, t1, t2) : makeClockPing (t0);
    return true;
}
} // namespace corvane
