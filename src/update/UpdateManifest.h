#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <string_view>

namespace corvane
{

/** What is installed, and whose word is taken about what is newer. The defaults trust nobody. */
struct UpdateConfig
{
    /** This build on this computer. */
    static UpdateConfig forThisProgram();

    bool isConfigured() const;

    juce::String installedVersion = "0.5.6";
    int installedBuild = 1;
    juce::String platform;  ///< "linux-x64", "windows-x64" or "macos-arm64"
    juce::String osVersion; ///< X.Y.Z
    juce::String origin;    ///< "https://host[:port]"; nothing is fetched from anywhere else
    juce::String manifestUrl;
    juce::String publicKey; ///< Ed25519, as 64 lower-case hexadecimal digits
    juce::File downloadFolder;
};

/** A release as its signed manifest describes it. */
struct UpdateRelease
{
    static constexpr std::int64_t maxSize = 512 * 1024 * 1024;

    juce::String version, platform, minOs, url, sha256, sourceCommit, notes;
    int buildNumber = 0;
    std::int64_t size = 0;
};

constexpr std::size_t maxManifestBytes = 65'536;

/** Believes nothing in the text before its signature has been checked. True for a release that fits this computer,
    lies under the origin and is not older than what is installed. Otherwise false, with the reason in English. */
bool verifyManifest (std::string_view text, const UpdateConfig&, UpdateRelease& release, juce::String& error);

/** Exactly three numbers up to 65535, without leading zeros. */
std::optional<std::array<int, 3>> parseVersion (const juce::String&);

/** True only for a plain path under the origin: no query, fragment, escape or way up. */
bool isUnderOrigin (const juce::String& url, const juce::String& origin);

/** With its dot; empty for a platform that we do not know. */
juce::String installerExtension (const juce::String& platform);

} // namespace corvane
