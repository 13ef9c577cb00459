/*
 * Writes varints to a stream and decodes fixed-width numbers and varints from a byte span. The
 * fixed-width reads and each varint byte go through readLittleEndian, which consumes nothing when
 * too few bytes are left. Failures end in fail(), whose flag is not cleared here, so a later good
 * read cannot hide them.
 */
#include "meeting/messages/CompactBytes.h"

#include "meeting/messages/MessageValues.h"

#include <bit>

namespace corvane
{
namespace
{
constexpr int groupBits = 7;
constexpr std::uint64_t groupMask = 0x7f, moreFollows = 0x80;
} // namespace

void writeVarint (juce::OutputStream& out, std::uint64_t value)
{
    // 300 goes out as 0xAC, 0x02. Values up to 127 skip the loop, so zero still takes one byte.
    for (; value > groupMask; value >>= groupBits)
        out.writeByte ((char) (moreFollows | (value & groupMask)));

    out.writeByte ((char) value);
}

CompactReader::CompactReader (const void* data, std::size_t size)
    : rest (static_cast<const std::uint8_t*> (data), data != nullptr ? size : 0)
{
}

std::uint8_t CompactReader::readByte()
{
    return (std::uint8_t) readLittleEndian (1);
}

std::uint32_t CompactReader::readUint32()
{
    return (std::uint32_t) readLittleEndian (4);
}

float CompactReader::readFloat()
{
    return std::bit_cast<float> (readUint32());
}

double CompactReader::readDouble()
{
    return std::bit_cast<double> (readLittleEndian (8));
}

std::int64_t CompactReader::readCount()
{
    const auto value = readLittleEndian (8);
    return value <= (std::uint64_t) maxCount ? (std::int64_t) value : fail();
}

std::uint64_t CompactReader::readVarint (std::uint64_t limit)
{
    std::uint64_t value = 0;

    // A 32-bit limit allows shifts 0 to 28, so at most five bytes.
    for (int shift = 0; shift < (int) std::bit_width (limit); shift += groupBits)
    {
        const auto byte = readByte();
        const auto group = byte & groupMask;

        // Bits beyond the limit fail, and so does a zero byte after the first, which only pads. A
        // varint cut short ends here too, as readByte then gives 0.
        if (group > limit >> shift || (byte == 0 && shift > 0))
            break;

        value |= group << shift;

        if ((byte & moreFollows) == 0)
            return value;
    }

    return fail();
}

std::uint64_t CompactReader::readLittleEndian (std::size_t bytes)
{
    if (rest.size() < bytes)
        return fail();

    std::uint64_t value = 0;

    for (std::size_t i = 0; i < bytes; ++i)
        value |= std::uint64_t { rest[i] } << (8 * i);

    rest = rest.subspan (bytes);
    return value;
}

std::uint8_t CompactReader::fail()
{
    hasFailed = true;
    return 0;
}
} // namespace corvane
