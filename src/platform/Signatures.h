#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace corvane::platform
{

/** Whether the 64-byte signature was made over exactly these bytes with the private half of the 32-byte key. */
bool verifyEd25519 (std::string_view message, std::string_view signature, std::string_view publicKey);

/** The SHA-256 digest of bytes that arrive piece by piece. */
class Sha256
{
public:
    Sha256();
    ~Sha256();

    void add (std::string_view bytes);

    /** 64 lower-case hexadecimal digits, or nothing if the library failed. Call it once. */
    std::string finish();

private:
    struct Impl;
    const std::unique_ptr<Impl> impl;
};

} // namespace corvane::platform
