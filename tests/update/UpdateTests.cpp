/*
 * Drives the update controller from outside, against a local release server, and compares the
 * messages and states it ends in. A typical test publishes a manifest and installer, runs a check,
 * then a download, and waits for the background work to settle before it looks at the result or
 * the download folder. Further tests, which need no server, cover a missing key and the installer
 * headers of other platforms.
 */
#include "update/Installer.h"
#include "update/ReleaseServer.h"
#include "update/UpdateController.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane::test
{
namespace
{

using State = UpdateController::State;

struct Updates : testing::Test
{
    // Polls until the work ends. On a timeout the test is marked as failed but goes on with the
    // state of that moment.
    UpdateController::Status settled() const
    {
        EXPECT_TRUE (waitUntil ([this] { return ! controller.state().isWorking(); }));
        return controller.state();
    }

    // "refused" means that the controller did not start at all, as opposed to starting and ending
    // with an error message.
    juce::String check() { return controller.check() ? settled().message : "refused"; }
    juce::String download() { return controller.download() ? settled().message : "refused"; }

    // Folders count too, so an empty result means that not even a subfolder was left.
    juce::Array<juce::File> stored() const
    {
        return server.config().downloadFolder.findChildFiles (juce::File::findFilesAndDirectories, true);
    }

    // The order matters: the variable must point at the temporary folder before the config is
    // made, and the server must exist before the controller that takes its address.
    const TempFolder data;
    const ScopedVariable dataFolder { "LOCALAPPDATA", data.path() };
    ReleaseServer server;
    UpdateController controller { server.config() };
};

} // namespace

TEST_F (Updates, AGoodReleaseIsDownloadedWithProgressAndTheVerifiedFileIsTheOneThatRuns)
{
    // Nothing has been offered yet, so there is nothing to download.
    EXPECT_EQ (download(), "refused");
    EXPECT_EQ (check(), "Update available.");

    server.stalled = true;
    ASSERT_TRUE (controller.download());
    // The server sends half the body plus one byte and then waits, so progress can pass 0.4 but
    // not reach 1.
    ASSERT_TRUE (waitUntil ([&] { return controller.state().progress > 0.4; }));
    EXPECT_LT (controller.state().progress, 1.0);
    EXPECT_EQ (check(), "refused");

    using std::filesystem::perms;
    const auto rights = [] (const juce::File& file)
    { return std::filesystem::status (file.getFullPathName().toStdString()).permissions(); };

    // Looks at the partial download too, as the transfer is still held up. A folder may give
    // rights to its owner alone: 0700 passes, 0750 does not. A file must not be executable by its
    // owner.
    for (const auto& file : stored())
        EXPECT_EQ (rights (file) & (file.isDirectory() ? ~perms::owner_all : perms::owner_exec), perms::none);

    server.stalled = false;
    const auto status = settled();
    ASSERT_EQ (status.state, State::ready) << status.message;
    EXPECT_EQ (status.installer.getFileName(), "Corvane-9.0.0-900.run");

    juce::String error;
    const auto installer = controller.verifiedInstaller (error);
    ASSERT_TRUE (installer) << error;

    // One changed bit in the last byte keeps the size and the ELF header as they were, which
    // leaves only the hash to tell the files apart.
    auto swapped = ReleaseServer::standInInstaller();
    swapped.back() ^= 1;
    status.installer.replaceWithData (swapped.data(), swapped.size());
    EXPECT_FALSE (controller.verifiedInstaller (error));
    EXPECT_EQ (error, "Installer SHA-256 does not match the signed manifest.");

    // This object was obtained before the swap and must still start after it.
    ASSERT_TRUE (installer->start ({ "argument" }));
    EXPECT_TRUE (waitUntil ([] { return ReleaseServer::installRecord().loadFileAsString() == "argument\n"; }));
    ReleaseServer::installRecord().deleteFile();
}

TEST_F (Updates, ASignedManifestIsStillJudgedByWhatItSays)
{
    constexpr auto incompatible = "Incompatible or invalid update metadata.",
                   foreign = "Update installer is outside the official versioned release origin.",
                   downgrade = "Update would downgrade the installed version or build.";

    const auto config = server.config();
    // The address follows the version and build, so that a case about those is not turned down for
    // its address instead.
    const auto at = [&] (const juce::String& version, int build)
    {
        return makeJsonObject (
            { { "version", version },
              { "buildNumber", build },
              { "url", config.origin + "/releases/" + version + "/" + juce::String (build) + "/a.run" } });
    };
    const auto with = [] (const char* name, const juce::var& value) { return makeJsonObject ({ { name, value } }); };
    const auto folder = config.origin + "/releases/9.0.0/900/";

    // Both numbers count: a newer version with the installed build is a downgrade, and so is an
    // older version with build 900. The build 2^32 + 900 would become 900 if it were cut to 32
    // bits. The size is one byte over 512 MiB, and the notes are one character over 4096. The
    // address with "../../" starts with the right folder but resolves to /releases/a.run.
    const std::pair<juce::var, const char*> cases[] = {
        { at (config.installedVersion, config.installedBuild), "Corvane is up to date." },
        { at (config.installedVersion, config.installedBuild + 1), "Update available." },
        { at (config.installedVersion, config.installedBuild - 1), downgrade },
        { at ("9.0.0", config.installedBuild), downgrade },
        { at ("0.4.100", 900), downgrade },
        { at ("9.00.0", 900), incompatible },
        { with ("platform", "windows-x64"), incompatible },
        { with ("minOS", "999.0.0"), incompatible },
        { with ("buildNumber", (juce::int64 { 1 } << 32) + 900), incompatible },
        { with ("size", 536'870'913), incompatible },
        { with ("size", 100.0), "Invalid update build or size." },
        { with ("channel", "beta"), "Unsupported update manifest." },
        { with ("sha256", 5), "Missing update metadata." },
        { with ("notes", juce::String::repeatedString ("x", 4097)), "Invalid update release notes." },
        { with ("url", "https://elsewhere.example/releases/9.0.0/900/a.run"), foreign },
        { with ("url", folder + "a?b.run"), foreign },
        { with ("url", folder + "../../a.run"), foreign },
        { with ("url", folder + "a.exe"), foreign },
    };

    for (const auto& [changes, message] : cases)
    {
        // Made anew for each case, so that no change carries over to the next.
        auto payload = server.payloadFor ("installer");

        for (const auto& [name, value] : changes.getDynamicObject()->getProperties())
            payload.getDynamicObject()->setProperty (name, value);

        // Signed after the changes, so the signature is valid and only the content can be the
        // reason for a refusal.
        server.serve (ReleaseServer::manifestPath, server.key.manifest (payload));
        EXPECT_EQ (check(), message) << toJson (changes).substring (0, 100);
    }
}

TEST_F (Updates, AForgedOrMisdeliveredManifestIsRefused)
{
    constexpr auto forged = "Update manifest signature is invalid.",
                   unreachable = "Cannot retrieve the update manifest.";

    // The redirect leads to a good manifest on the same server, so this fails only if the
    // controller does not accept being moved.
    server.redirecting = true;
    EXPECT_EQ (check(), unreachable);
    server.redirecting = false;
    {
        // The server keeps its own certificate while the trusted one is swapped; the end of the
        // block restores the trust for the cases below.
        const Certificate other;
        const ScopedVariable trust ("SSL_CERT_FILE", other.certificateFile());
        EXPECT_EQ (check(), unreachable);
    }

    const auto payload = server.payloadFor ("installer");
    const auto good = server.key.manifest (payload);
    auto flipped = good;
    // K is a base64 letter as well, so the encoding stays valid and the signature check has to
    // notice the change.
    flipped[good.find ("eyJ") + 2] = 'K';

    // The 86 letters and two padding signs decode to 64 bytes, the length of an Ed25519 signature,
    // so that case fails for the padding inside its payload. Trailing spaces lie outside the
    // signed text: a manifest of exactly maxManifestBytes passes, and one more byte is refused.
    const std::pair<std::string, const char*> cases[] = {
        { flipped, forged },
        { ReleaseKey().manifest (payload), forged },
        { R"({"payload":"e30=","signature":"AAAA"})", "Invalid update signature encoding." },
        { R"({"payload":"e30=e30=","signature":")" + std::string (86, 'A') + R"(=="})",
          "Invalid update signature encoding." },
        { "<html>", "Invalid signed update manifest." },
        { good + std::string (maxManifestBytes - good.size(), ' '), "Update available." },
        { good + std::string (maxManifestBytes - good.size() + 1, ' '), unreachable },
    };

    for (const auto& [manifest, message] : cases)
    {
        server.serve (ReleaseServer::manifestPath, manifest);
        EXPECT_EQ (check(), message);
    }
}

TEST_F (Updates, AWrongInstallerLeavesNothingBehind)
{
    constexpr auto broken = "Update download failed; no installer is available.";
    const auto good = ReleaseServer::standInInstaller();
    // Byte 18 belongs to the machine field of the ELF header, so the file keeps its length and its
    // ELF signature.
    const auto otherMachine = std::string (good).replace (18, 1, "\xb7");

    // Each case gives the signed bytes, the served bytes and the message. One byte too many or too
    // few breaks the download, equal lengths leave it to the hash, and the last two match in both,
    // so only the header check can refuse them.
    const std::tuple<std::string, std::string, const char*> cases[] = {
        { good, good + "x", broken },
        { good + "x", good, broken },
        { good + "x", good + "y", "Installer SHA-256 does not match the signed manifest." },
        { otherMachine, otherMachine, "Expected a Linux ELF installer." },
        { "#!/bin/sh\n" + good, "#!/bin/sh\n" + good, "Expected a Linux ELF installer." },
    };

    for (const auto& [signedFor, served, message] : cases)
    {
        server.publish (signedFor);
        // Must follow publish(), which has just stored the signed bytes under the same path.
        server.serve (ReleaseServer::installerPath, served);
        // The controller has to learn the new hash and size before it can download.
        check();
        EXPECT_EQ (download(), message);
        EXPECT_TRUE (stored().isEmpty());
    }
}

TEST_F (Updates, CancellingStopsACheckOrADownloadThatTheServerHoldsUp)
{
    for (const auto start : { &UpdateController::download, &UpdateController::check })
    {
        // Lets the preparing check finish, and also frees a reply still held up from the previous
        // round.
        server.stalled = false;
        check();
        server.stalled = true;

        ASSERT_TRUE ((controller.*start)());
        // Cancels only once the work is visibly under way: a check by its state, a download by its
        // first bytes.
        ASSERT_TRUE (
            waitUntil ([&] { return controller.state().state == State::checking || controller.state().progress > 0; }));
        controller.cancel();
        EXPECT_EQ (settled().state, State::cancelled);
        EXPECT_TRUE (stored().isEmpty());
    }
}

TEST_F (Updates, ALinkIsNormalAboveOurFolderAndRefusedWithinIt)
{
    const TempFolder elsewhere;
    // Makes "Corvane" inside the data folder a link to the other folder.
    elsewhere.folder().createSymbolicLink (data.file ("Corvane"), true);
    check();
    EXPECT_EQ (download(), "Cannot create a safe update cache or insufficient disk space.");

    // Now the same link is the data folder itself and so lies above ours. The config is made again
    // because the controller keeps the earlier folder.
    const ScopedVariable linkedHome ("LOCALAPPDATA", data.path ("Corvane"));
    EXPECT_TRUE (isSafeDirectory (server.config().downloadFolder));
}

TEST (UpdateController, WithoutAKeyItAsksNobody)
{
    auto config = UpdateConfig::forThisProgram();
    config.publicKey.clear();
    std::atomic<bool> asked { false };
    // The callback only notes that it was called. The flag is declared first, so it outlives the
    // controller.
    UpdateController controller (config, [&] (auto&&...) { return asked = true; });

    ASSERT_TRUE (controller.check());
    ASSERT_TRUE (waitUntil ([&] { return controller.state().state == State::failed; }));
    EXPECT_EQ (controller.state().message, "Update verification is not configured.");
    EXPECT_FALSE (asked);
}

TEST (Installer, TheOtherPlatformsHaveTheirOwnHeaders)
{
    using namespace std::string_literals;
    // The file header is 60 bytes followed by a little-endian offset of 0x40, or 64, which is just
    // where the appended "PE" begins. The s suffix keeps the zero bytes that would otherwise end
    // the text.
    const auto dos = "MZ" + std::string (58, 0) + "\x40\0\0\0"s;

    const std::tuple<const char*, std::string, const char*> cases[] = {
        { "windows-x64", dos + "PE\0\0\x64\x86"s, "" },
        { "windows-x64", dos + "PE\0\0\x64\xaa"s, "Expected a Windows PE installer." },
        { "macos-arm64", "xar!" + std::string (24, 0), "" },
        { "macos-arm64", "xar!", "Expected a macOS PKG installer." },
    };

    const TempFolder temp;
    const ReleaseKey key;

    // Hash and size are taken from the same bytes, so only the header can decide. For Windows the
    // machine value is 0x8664 against 0xaa64, low byte first; for macOS 28 bytes pass, while the
    // bare 4-byte mark is too short.
    for (const auto& [platform, bytes, message] : cases)
    {
        temp.file ("installer").replaceWithData (bytes.data(), bytes.size());
        juce::String error;
        verifyInstaller (platform::resolveLinks (temp.file ("installer")),
                         { .platform = platform, .sha256 = key.sha256 (bytes), .size = std::ssize (bytes) }, error);
        EXPECT_EQ (error, message);
    }
}

} // namespace corvane::test
