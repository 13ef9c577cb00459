/*
 * Checks Ed25519 signatures and computes SHA-256 digests with OpenSSL. A digest is built by any
 * number of add() calls and closed by one finish(); a failure along the way is remembered and
 * shows only there, as an empty string.
 */
#include "platform/Signatures.h"

#include <juce_core/juce_core.h>
#include <openssl/evp.h>

namespace corvane::platform
{
namespace
{

using Context = std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)>;

const unsigned char* bytesOf (std::string_view text)
{
    return reinterpret_cast<const unsigned char*> (text.data());
}

} // namespace

bool verifyEd25519 (std::string_view message, std::string_view signature, std::string_view publicKey)
{
    // Null when the key does not have the length that Ed25519 demands, which makes the
    // verification false.
    const Key key (EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, bytesOf (publicKey), publicKey.size()),
                   EVP_PKEY_free);
    const Context context (EVP_MD_CTX_new(), EVP_MD_CTX_free);

    // No digest is named because Ed25519 hashes the message itself, which is also why the message
    // is passed whole and not in pieces.
    return key && context && EVP_DigestVerifyInit (context.get(), nullptr, nullptr, nullptr, key.get()) == 1
           && EVP_DigestVerify (context.get(), bytesOf (signature), signature.size(), bytesOf (message), message.size())
                  == 1;
}

struct Sha256::Impl
{
    const Context context { EVP_MD_CTX_new(), EVP_MD_CTX_free };
    bool working = context && EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) == 1;
};

Sha256::Sha256() : impl (std::make_unique<Impl>()) {}
Sha256::~Sha256() = default;

void Sha256::add (std::string_view bytes)
{
    // Once false it stays false, so a digest that misses a part is never handed out.
    impl->working = impl->working && EVP_DigestUpdate (impl->context.get(), bytes.data(), bytes.size()) == 1;
}

std::string Sha256::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;

    if (! impl->working || EVP_DigestFinal_ex (impl->context.get(), digest, &length) != 1)
        return {};

    // Group size 0 leaves out the spaces: 32 bytes become 64 hexadecimal digits.
    return juce::String::toHexString (digest, static_cast<int> (length), 0).toStdString();
}

} // namespace corvane::platform
