#pragma once

// The computer keyboard, by the lower-case Latin or Russian characters that its keys type. Message thread only.
namespace corvane::platform
{
/** The code under which `juce::KeyPress` knows the key that types this character. */
int keyCodeOfCharacter (char32_t character) noexcept;

/** Whether the key that types `character` in one of the user's layouts is held. `alternative` stands in for a
    character that has no key of its own there. False when neither is on the keyboard. */
bool isCharacterKeyDown (char32_t character, char32_t alternative);
} // namespace corvane::platform
