#include "platform/KeyCodes.h"

#include <string_view>

namespace corvane::platform
{
int keyCodeOfCharacter (char32_t character) noexcept
{
    // JUCE's codes are X keysyms. Those of Latin-1 are the characters; the Cyrillic ones predate Unicode.
    constexpr int firstCyrillicKeysym = 0x6c0;
    constexpr std::u32string_view inKeysymOrder = U"юабцдефгхийклмнопярстужвьызшэщчъ";

    const auto index = inKeysymOrder.find (character);
    return index == inKeysymOrder.npos ? (int) character : firstCyrillicKeysym + (int) index;
}
} // namespace corvane::platform
