// An update manifest: the input as it stands, and then as the payload of one that is validly signed.

#include "JsonMutator.h"
#include "update/UpdateManifest.h"

#include <openssl/evp.h>

using namespace corvane;
using namespace corvane::fuzz;

namespace
{

// Made anew for each process, before the first input runs, so no input from the corpus can carry a
// signature that fits it.
EVP_PKEY* const key = EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519");

UpdateConfig makeConfig()
{
    // A raw Ed25519 public key has 32 bytes. The call reads `size` as the room available and
    // writes the length back.
    unsigned char publicKey[32];
    auto size = sizeof publicKey;
    EVP_PKEY_get_raw_public_key (key, publicKey, &size);

    // The last argument, 0, puts no spaces between the bytes, so the key is one run of 64 hex
    // digits.
    return { .platform = "linux-x64",
             .osVersion = "6.1.0",
             .origin = "https://meet.example",
             .manifestUrl = "https://meet.example/updates/linux-x64.json",
             .publicKey = juce::String::toHexString (publicKey, int (size), 0) };
}

std::string sign (const std::uint8_t* payload, std::size_t payloadSize)
{
    // An Ed25519 signature has 64 bytes, and `size` again goes in as room and comes out as length.
    unsigned char signature[64];
    auto size = sizeof signature;
    const std::unique_ptr<EVP_MD_CTX, void (*) (EVP_MD_CTX*)> context (EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is named, since Ed25519 does its own hashing and signs the message in one call.
    EVP_DigestSignInit (context.get(), nullptr, nullptr, nullptr, key);
    EVP_DigestSign (context.get(), signature, &size, payload, payloadSize);

    // The signature covers the raw bytes, not their Base64 form.
    return toJson (makeJsonObject ({ { "payload", juce::Base64::toBase64 (payload, payloadSize) },
                                     { "signature", juce::Base64::toBase64 (signature, size) } }))
        .toStdString();
}

} // namespace

int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto config = makeConfig();
    UpdateRelease release;
    juce::String error;

    require (! verifyManifest (asText (data, size), config, release, error), "no trust without our signature");

    // A refusal is fine here; only a manifest that was accepted has to keep these promises.
    if (verifyManifest (sign (data, size), config, release, error))
        require (release.url.startsWith (config.origin + "/releases/") && ! release.url.contains ("..")
                     && release.version.containsOnly ("0123456789.") && release.size > 0,
                 "an installer under the origin, and a version that is fit for a file name");

    return 0;
}
