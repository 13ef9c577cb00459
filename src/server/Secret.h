#pragma once

#include <span>
#include <string>
#include <string_view>

namespace corvane::server
{
/** An identifier that cannot be guessed: 24 random bytes as 32 characters of base64url. */
class Secret
{
public:
    /** Draws a new one. Throws std::runtime_error when the system has no randomness to give. */
    Secret();

    /** Takes the same time wherever the two differ. */
    bool matches (std::string_view candidate) const noexcept;

    /** For replies only: never log it. */
    const std::string& text() const noexcept { return characters; }

private:
    std::string characters;
};

std::string toBase64 (std::span<const unsigned char>);
} // namespace corvane::server
