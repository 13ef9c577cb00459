#pragma once

namespace corvane::platform
{
/** The code under which `juce::KeyPress` knows the key that types this lower-case Latin or Russian character. */
int keyCodeOfCharacter (char32_t character) noexcept;
} // namespace corvane::platform
