#include "platform/KeyCodes.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace corvane::platform
{
namespace
{
/** 0 when no key types the character. */
KeyCode findKey (Display* display, char32_t character)
{
    return juce::X11Symbols::getInstance()->xKeysymToKeycode (display, (KeySym) keyCodeOfCharacter (character));
}

bool needsNoShift (Display* display, char32_t character)
{
    const auto key = findKey (display, character);

    for (unsigned layout = 0; key != 0 && layout < XkbNumKbdGroups; ++layout)
        if (juce::X11Symbols::getInstance()->xkbKeycodeToKeysym (display, key, layout, 0)
            == (KeySym) keyCodeOfCharacter (character))
            return true;

    return false;
}
} // namespace

int keyCodeOfCharacter (char32_t character) noexcept
{
    // JUCE's codes are X keysyms. Those of Latin-1 are the characters; the Cyrillic ones predate Unicode.
    constexpr int firstCyrillicKeysym = 0x6c0;
    constexpr std::u32string_view inKeysymOrder = U"юабцдефгхийклмнопярстужвьызшэщчъ";

    const auto index = inKeysymOrder.find (character);
    return index == inKeysymOrder.npos ? (int) character : firstCyrillicKeysym + (int) index;
}

bool isCharacterKeyDown (char32_t character, char32_t alternative)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;

    if (! needsNoShift (display, character) && needsNoShift (display, alternative))
        character = alternative;

    // For a character without a key JUCE would answer from a byte that Xlib leaves uninitialised.
    return findKey (display, character) != 0 && juce::KeyPress::isKeyCurrentlyDown (keyCodeOfCharacter (character));
}
} // namespace corvane::platform
