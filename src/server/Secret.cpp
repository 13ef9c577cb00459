/*
 * Draws random identifiers, writes them as URL-safe text, and compares them with a candidate.
 */
#include "server/Secret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace corvane::server
{
Secret::Secret()
{
    std::array<unsigned char, 24> bytes {};

    if (RAND_bytes (bytes.data(), (int) bytes.size()) != 1)
        throw std::runtime_error ("no random bytes");

    // 24 divides evenly by 3, so no '=' padding arises and just '+' and '/' need replacing.
    characters = toBase64 (bytes);
    std::ranges::replace (characters, '+', '-');
    std::ranges::replace (characters, '/', '_');
}

bool Secret::matches (std::string_view candidate) const noexcept
{
    // The comparison reads equally many bytes from both, so unequal lengths must be turned away
    // first.
    return candidate.size() == characters.size()
           && CRYPTO_memcmp (candidate.data(), characters.data(), characters.size()) == 0;
}

std::string toBase64 (std::span<const unsigned char> bytes)
{
    // Each started group of 3 bytes takes 4 characters: 20 bytes give 22 / 3 * 4 = 28.
    std::string text ((bytes.size() + 2) / 3 * 4, '\0');
    EVP_EncodeBlock (reinterpret_cast<unsigned char*> (text.data()), bytes.data(), (int) bytes.size());
    return text;
}
} // namespace corvane::server
