/*
 * Decides whether a signed text describes a release that this computer may install, and holds the
 * checks on versions, addresses and platforms that this rests on. Three stages each return a
 * reason for refusal or null: the signature is checked over the decoded payload, those same bytes
 * are read into a release, and the release is judged against the configuration. A stage runs only
 * when the one before it has passed, and later stages rely on what earlier ones established. The
 * caller receives either a complete release or an empty one.
 */
#include "update/UpdateManifest.h"

#include "core/BuildInfo.h"
#include "core/Json.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "platform/Installation.h"
#include "platform/Signatures.h"

namespace corvane
{
namespace
{

using juce::String;
using juce::var;

/** Why a manifest is refused; null while it is not. */
using Refusal = const char*;

constexpr auto maxDepth = 2, maxBuild = 9999, maxNotesLength = 4096;
constexpr std::size_t signatureBytes = 64;

// A `var` converts text, booleans and fractions to a number without complaint, so the type is
// asked for first: `"7"` and `7.0` are both refused.
bool isInteger (const var& value)
{
    return value.isInt() || value.isInt64();
}

/** The standard alphabet in groups of four, padded only at the end. JUCE's decoder alone would also take padding
    in the middle of the text. */
bool isStandardBase64 (const String& text)
{
    // At most two signs are taken off, so a third one stays in the text and fails the alphabet
    // test: `Q===` leaves `Q=`.
    const auto padding = text.endsWith ("==") ? 2 : text.endsWith ("=") ? 1 : 0;

    return text.length() % 4 == 0
           && text.dropLastCharacters (padding).containsOnly (
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

std::optional<std::string> decodeBase64 (const String& text)
{
    juce::MemoryOutputStream bytes;

    if (! isStandardBase64 (text) || ! juce::Base64::convertFromBase64 (bytes, text))
        return std::nullopt;

    return std::string (static_cast<const char*> (bytes.getData()), bytes.getDataSize());
}

// Goes from the cheapest test to the dearest, and parses the payload only after its signature has
// been verified.
Refusal openEnvelope (std::string_view text, const UpdateConfig& config, var& payload)
{
    if (! config.isConfigured())
        return "Update verification is not configured.";

    if (text.size() > maxManifestBytes)
        return "Update manifest is too large.";

    var envelope;

    // A missing name reads as a void value, which is not a string, so it is refused here as well.
    if (! parseJsonBytes (text, envelope, maxDepth) || ! envelope["payload"].isString()
        || ! envelope["signature"].isString())
        return "Invalid signed update manifest.";

    // The payload travels as encoded text so that the signature covers exact bytes. Signing parsed
    // JSON would depend on how it is written out again.
    const auto signedBytes = decodeBase64 (envelope["payload"]), signature = decodeBase64 (envelope["signature"]);

    if (! signedBytes || ! signature || signature->size() != signatureBytes)
        return "Invalid update signature encoding.";

    // `isConfigured` has made sure of 64 hexadecimal digits, so this gives 32 bytes. The loader by
    // itself would skip other characters silently.
    juce::MemoryBlock key;
    key.loadFromHexString (config.publicKey);

    if (! platform::verifyEd25519 (*signedBytes, *signature, { key.begin(), key.getSize() }))
        return "Update manifest signature is invalid.";

    if (! parseJsonBytes (*signedBytes, payload, maxDepth) || ! isInteger (payload["schema"])
        || static_cast<juce::int64> (payload["schema"]) != 1 || ! payload["channel"].equalsWithSameType ("stable"))
        return "Unsupported update manifest.";

    return nullptr;
}

// Checks that fields are present and of the right type; apart from the length of the notes, limits
// are left to `judgeRelease`.
Refusal readRelease (const var& payload, UpdateRelease& release)
{
    // The pairs hold references, so assigning to `field` in the loop writes into the release.
    const std::pair<const char*, String&> texts[] = {
        { "version", release.version }, { "platform", release.platform }, { "minOS", release.minOs },
        { "url", release.url },         { "sha256", release.sha256 },     { "sourceCommit", release.sourceCommit }
    };

    for (const auto& [name, field] : texts)
    {
        if (! payload[name].isString())
            return "Missing update metadata.";

        field = payload[name];
    }

    // Notes are optional: a missing entry leaves them empty. A value of the wrong type is
    // converted here but refused just below, and the release is then dropped.
    release.notes = payload["notes"];

    if (payload.hasProperty ("notes") && (! payload["notes"].isString() || release.notes.length() > maxNotesLength))
        return "Invalid update release notes.";

    // Values out of range pass this stage. Build 4294967297, which would wrap to 1 as an `int`, is
    // stored as 10000, and -5 as 0; `judgeRelease` refuses both.
    if (! isInteger (payload["buildNumber"]) || ! isInteger (payload["size"]))
        return "Invalid update build or size.";

    // Limited before it is narrowed, so that a huge number cannot wrap into the valid range.
    release.buildNumber = static_cast<int> (std::clamp<juce::int64> (payload["buildNumber"], 0, maxBuild + 1));
    release.size = static_cast<juce::int64> (payload["size"]);
    return nullptr;
}

Refusal judgeRelease (const UpdateRelease& release, const UpdateConfig& config)
{
    // Versions compare number by number, so 1.10.0 is above 1.9.9. The installed and system
    // versions are known to parse, since `isConfigured` has tested them.
    const auto version = parseVersion (release.version), installed = parseVersion (config.installedVersion);
    const auto minOs = parseVersion (release.minOs);

    if (! version || ! minOs || minOs > parseVersion (config.osVersion) || release.platform != config.platform
        || release.buildNumber < 1 || release.buildNumber > maxBuild || ! isLowerCaseHex (release.sha256, 64)
        || ! isLowerCaseHex (release.sourceCommit, 40) || release.size < 1 || release.size > UpdateRelease::maxSize)
        return "Incompatible or invalid update metadata.";

    // Ties the address to the signed version and build: for 1.2.3, build 45, the path must begin
    // with `/releases/1.2.3/45/`.
    const auto folder = config.origin + "/releases/" + release.version + "/" + String (release.buildNumber) + "/";

    if (! isUnderOrigin (release.url, config.origin) || ! release.url.startsWith (folder)
        || ! release.url.endsWith (installerExtension (config.platform)))
        return "Update installer is outside the official versioned release origin.";

    // Builds are numbered across versions, so a newer version must have a newer build too.
    const auto lowestBuild = config.installedBuild + (version > installed ? 1 : 0);

    // With 1.2.3, build 7 installed, 1.2.3 passes from build 7 on and 1.2.4 from build 8 on, while
    // 1.2.2 is refused whatever its build.
    if (version < installed || release.buildNumber < lowestBuild)
        return "Update would downgrade the installed version or build.";

    return nullptr;
}

} // namespace

UpdateConfig UpdateConfig::forThisProgram()
{
    // A home folder behind a link is normal; only below our own folder are links suspect.
    const auto folder = platform::localDataFolder();
    // Only the parent is resolved, and our own folder names are appended unresolved.
    // `isSafeDirectory` refuses a link anywhere in the path, so an unresolved home folder could
    // block updates, while a link below it is still noticed.
    const auto base = platform::resolveLinks (folder.getParentDirectory());

    return { .installedVersion = build::version,
             .installedBuild = build::number,
             .platform = platform::updatePlatform,
             .osVersion = platform::systemVersion(),
             .origin = build::defaultServer,
             .manifestUrl = String (build::defaultServer) + "/updates/" + platform::updatePlatform + ".json",
             .publicKey = build::updatePublicKey,
             .downloadFolder = base.getChildFile (folder.getFileName()).getChildFile ("Updates") };
}

// Later code relies on this without asking again: on the length of the key, on versions that parse
// and on a platform that has an installer extension.
bool UpdateConfig::isConfigured() const
{
    return isLowerCaseHex (publicKey, 64) && isUnderOrigin (manifestUrl, origin)
           && installerExtension (platform).isNotEmpty() && parseVersion (installedVersion) && parseVersion (osVersion)
           && installedBuild >= 0 && installedBuild <= maxBuild;
}

bool verifyManifest (std::string_view text, const UpdateConfig& config, UpdateRelease& release, String& error)
{
    var payload;
    // Filled apart from the caller's object, so that a half-read release does not get out.
    UpdateRelease read;
    auto refusal = openEnvelope (text, config, payload);

    if (refusal == nullptr)
        refusal = readRelease (payload, read);

    if (refusal == nullptr)
        refusal = judgeRelease (read, config);

    // A null refusal makes the error empty. The caller's release is overwritten in either case, so
    // an earlier one does not survive a refusal.
    error = refusal;
    release = refusal == nullptr ? read : UpdateRelease {};
    return refusal == nullptr;
}

std::optional<std::array<int, 3>> parseVersion (const String& text)
{
    constexpr auto maxPart = 65'535;
    const auto parts = juce::StringArray::fromTokens (text, ".", "");
    std::array<int, 3> version {};

    // Empty parts count as parts: `1..3` passes this test and fails below, where 0 is not written
    // as an empty text.
    if (parts.size() != std::ssize (version))
        return std::nullopt;

    // `part` moves on in the last operand of the test below, which is reached whenever the loop
    // goes on.
    for (auto part = parts.begin(); auto& number : version)
    {
        // Five digits cannot overflow an `int`. A longer part is cut and then differs from its own
        // text: `123456` reads as 12345. In the same way `01` reads as 1 and is refused.
        number = part->substring (0, 5).getIntValue();

        // Only the one way of writing a number survives being written again.
        if (number < 0 || number > maxPart || String (number) != *part++)
            return std::nullopt;
    }

    return version;
}

bool isUnderOrigin (const String& url, const String& origin)
{
    const String scheme = "https://", lowerCase = "abcdefghijklmnopqrstuvwxyz", digits = "0123456789";
    const auto host = origin.substring (scheme.length()), path = url.substring (origin.length());

    // The slash after the origin ends the host name; without it, `meet.test` would also admit
    // `meet.test.other`. The host's alphabet has no slash or `@`, so an origin cannot carry a path
    // or a user name.
    return origin.startsWith (scheme) && host.isNotEmpty() && host.containsOnly (lowerCase + digits + ".-:")
           && url.startsWith (origin + "/") && path.containsOnly (lowerCase + lowerCase.toUpperCase() + digits + "/._-")
           && ! url.contains ("..") && ! path.contains ("//");
}

// `isConfigured` refuses a platform without an extension, so code that runs after it can use the
// result directly.
String installerExtension (const String& platform)
{
    constexpr std::pair<const char*, const char*> extensions[] = { { "linux-x64", ".run" },
                                                                   { "windows-x64", ".exe" },
                                                                   { "macos-arm64", ".pkg" } };

    for (const auto& [name, extension] : extensions)
        if (platform == name)
            return extension;

    return {};
}

} // namespace corvane
