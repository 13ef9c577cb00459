#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <span>

/*  The numbers of the compact message forms: little-endian, or varints of seven bits a byte, low bits first.
    juce::MemoryOutputStream already writes the former. */

namespace corvane
{
/** Writes the shortest form. */
void writeVarint (juce::OutputStream&, std::uint64_t value);

/** Reads bytes from the network. A read that fails gives 0 and is remembered, so one check at the end is enough. */
class CompactReader
{
public:
    CompactReader (const void* data, std::size_t size);

    std::uint8_t readByte();
    std::uint32_t readUint32();
    float readFloat();
    double readDouble();

    /** Eight bytes; fails above maxCount. */
    std::int64_t readCount();

    /** Fails above `limit`, which is all ones, and for any form but the shortest. */
    std::uint64_t readVarint (std::uint64_t limit);

    bool failed() const { return hasFailed; }
    std::span<const std::uint8_t> unread() const { return rest; }

private:
    std::uint64_t readLittleEndian (std::size_t bytes);
    std::uint8_t fail();

    std::span<const std::uint8_t> rest;
    bool hasFailed = false;
};
} // namespace corvane
