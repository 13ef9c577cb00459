/*
 * Checks bytes for well-formed UTF-8 before they become a juce::String, and holds small helpers
 * for formatting and testing text. decodeUtf8 walks the bytes one sequence at a time through
 * sequenceLength and hands them to utf8 once the walk reaches the end. utf8 itself checks nothing.
 */
#include "core/Text.h"

#include <bit>
#include <clocale>

namespace corvane
{
namespace
{

/** The length of the well-formed sequence that starts the bytes, or 0. */
size_t sequenceLength (std::string_view bytes)
{
    const auto lead = static_cast<unsigned char> (bytes.front());
    const auto length = static_cast<size_t> (std::countl_one (lead));

    if (length == 0)
        return lead != 0 ? 1 : 0;

    if (length == 1 || length > 4 || length > bytes.size())
        return 0;

    // Keeps the payload bits of the lead byte. For E2 82 AC the length is 3, the mask is 0x0f and
    // the lead gives 2; the two later bytes turn that into 0x82 and then 0x20ac.
    char32_t codePoint = lead & (0x7fu >> length);

    for (const auto byte : bytes.substr (1, length - 1))
    {
        if ((byte & 0xc0) != 0x80)
            return 0;

        codePoint = codePoint << 6 | static_cast<char32_t> (byte & 0x3f);
    }

    // An overlong form falls below the smallest value for its length: C0 80 decodes to 0, under
    // 0x80, so it cannot slip a NUL in.
    constexpr char32_t smallestOfLength[] = { 0, 0, 0x80, 0x800, 0x10000 };
    const auto isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    return codePoint >= smallestOfLength[length] && codePoint <= 0x10ffff && ! isSurrogate ? length : 0;
}

} // namespace

juce::String utf8 (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

std::optional<juce::String> decodeUtf8 (std::string_view bytes)
{
    for (auto rest = bytes; ! rest.empty();)
    {
        const auto length = sequenceLength (rest);

        if (length == 0)
            return std::nullopt;

        rest.remove_prefix (length);
    }

    return utf8 (bytes);
}

juce::String formatFixed (double value, int decimals)
{
    return juce::String::formatted ("%.*f", decimals, value);
}

bool isLowerCaseHex (const juce::String& text, int digits)
{
    return text.length() == digits && text.containsOnly ("0123456789abcdef");
}

juce::String formatGeneral (double value)
{
    return juce::String::formatted ("%g", value);
}

juce::String textOr (const juce::String& text, std::string_view whenEmpty)
{
    return text.isNotEmpty() ? text : utf8 (whenEmpty);
}

void useUnicodeCaseMapping()
{
    std::setlocale (LC_CTYPE, "C.UTF-8");
}

} // namespace corvane
