/*
 * Checks a downloaded installer against its release record and returns it as an open file. Path,
 * size and digest format come first, then the header expected for the platform, then the SHA-256
 * of the whole content. The first failure sets the error and ends the checks. Header and digest
 * are read through the same held file that the caller receives.
 */
#include "update/Installer.h"

#include "core/Text.h"
#include "platform/Signatures.h"

namespace corvane
{
namespace
{

using namespace std::string_view_literals;
using platform::HeldFile;

// Enough for all header checks: the last field read, the four-byte PE pointer at offset 60, ends
// exactly here.
constexpr std::size_t headerBytes = 64;

std::string bytesAt (const HeldFile& file, std::int64_t position, std::size_t count)
{
    std::vector<char> buffer (count);
    // A failed read becomes an empty string, which no header check accepts.
    return std::string (file.read (position, buffer).value_or (""));
}

bool isElfForX64 (std::string_view header)
{
    // The `sv` suffix keeps the zero byte in the machine code; an ordinary C string would end
    // before it.
    constexpr auto wideLittleEndian = "\177ELF\2\1"sv, x64 = "\x3e\0"sv;
    constexpr auto machineOffset = 18;

    return header.size() == headerBytes && header.starts_with (wideLittleEndian)
           && header.substr (machineOffset, 2) == x64;
}

bool isPeForIntel (std::string_view header, const HeldFile& file)
{
    constexpr auto pointerOffset = 60;

    if (header.size() != headerBytes || ! header.starts_with ("MZ"))
        return false;

    // Needs the length check above. The accepted machine codes, stored low byte first, are 0x014c
    // for 32-bit x86 and 0x8664 for x64, so a 32-bit installer passes too.
    const auto position = juce::ByteOrder::littleEndianInt (header.data() + pointerOffset);
    const auto signature = bytesAt (file, position, 6);
    return position >= headerBytes && (signature == "PE\0\0\x4c\x01"sv || signature == "PE\0\0\x64\x86"sv);
}

// An empty result means the header fits.
juce::String checkHeader (const HeldFile& file, const juce::String& platform)
{
    constexpr auto xarHeaderBytes = 28;
    const auto header = bytesAt (file, 0, headerBytes);

    if (platform == "linux-x64")
        return isElfForX64 (header) ? "" : "Expected a Linux ELF installer.";

    if (platform == "windows-x64")
        return isPeForIntel (header, file) ? "" : "Expected a Windows PE installer.";

    if (platform == "macos-arm64")
        return header.size() >= xarHeaderBytes && header.starts_with ("xar!") ? "" : "Expected a macOS PKG installer.";

    return "Unsupported installer platform.";
}

juce::String checkDigest (const HeldFile& file, const UpdateRelease& release)
{
    std::vector<char> buffer (65'536);
    platform::Sha256 digest;
    std::int64_t position = 0;

    for (;;)
    {
        const auto piece = file.read (position, buffer);

        // Tested before hashing, so a file longer than promised stops the loop early.
        if (! piece || position + std::ssize (*piece) > release.size)
            return "Installer read failed.";

        // An empty piece marks the end. With full reads, 100,000 bytes come as 65,536, then
        // 34,464, then nothing.
        if (piece->empty())
            break;

        digest.add (*piece);
        position += std::ssize (*piece);
    }

    // The position test catches a file that ended early. The text comparison is exact, hence the
    // demand for lower-case hex in `verifyInstaller`.
    const auto matches = position == release.size && digest.finish() == release.sha256.toStdString();
    return matches ? "" : "Installer SHA-256 does not match the signed manifest.";
}

} // namespace

bool isSafeDirectory (const juce::File& path)
{
    // Checks the path itself and then each folder above it; the loop ends at the root, which is
    // its own parent.
    for (auto element = path; element != element.getParentDirectory(); element = element.getParentDirectory())
        if (element.isSymbolicLink())
            return false;

    return true;
}

std::optional<HeldFile> verifyInstaller (const juce::File& file, const UpdateRelease& release, juce::String& error)
{
    if (! isSafeDirectory (file) || ! file.existsAsFile() || release.size < 1 || release.size > UpdateRelease::maxSize
        || file.getSize() != release.size || ! isLowerCaseHex (release.sha256, 64))
    {
        error = "Installer size or path is invalid.";
        return std::nullopt;
    }

    auto held = HeldFile::open (file);
    // Also clears any old error on success. The digest step runs only while the error is empty, so
    // it never uses a file that failed to open.
    error = held ? checkHeader (*held, release.platform) : "Cannot read the downloaded installer.";

    if (error.isEmpty())
        error = checkDigest (*held, release);

    return error.isEmpty() ? std::move (held) : std::nullopt;
}

} // namespace corvane
