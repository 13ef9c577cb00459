/*
 * Acts as publisher and download site for the update tests: it makes a signing key, signs
 * manifests with it and offers them with an installer from a local HTTPS server. The config it
 * hands out names that server and the matching public key, so a controller built from it accepts
 * what the key signs. Bodies sit in a map that the test fills and the server's handler reads under
 * one lock, while two atomic flags let a test hold up or redirect the replies.
 */
#pragma once

#include "core/Json.h"
#include "platform/Folders.h"
#include "support/LocalWebServer.h"
#include "support/Programs.h"
#include "support/ScopedVariable.h"
#include "update/UpdateManifest.h"

#include <mutex>

namespace corvane::test
{

/** An Ed25519 key that is made, and signs, the way a publisher's is: with the openssl command. */
class ReleaseKey
{
public:
    ReleaseKey() { openssl ({ "genpkey", "-algorithm", "ed25519", "-out", "key" }); }

    juce::String publicKey() const
    {
        const auto der = openssl ({ "pkey", "-in", "key", "-pubout", "-outform", "DER", "-out", "out" });
        // The DER form of an Ed25519 public key is a 12-byte header followed by the raw 32-byte
        // key, 44 bytes in all. The last 32 are therefore the key, given as 64 hex digits without
        // spaces.
        return juce::String::toHexString (der.end() - 32, 32, 0);
    }

    // The JSON text is made once, then both signed and encoded, so the signature covers exactly
    // the bytes that a client decodes. Making the text a second time could give other bytes.
    std::string manifest (const juce::var& payload) const
    {
        const auto text = toJson (payload);
        temp.file ("payload").replaceWithText (text, false, false, nullptr);
        // Ed25519 signs the message itself and not a digest of it, hence -rawin.
        const auto signature =
            openssl ({ "pkeyutl", "-sign", "-inkey", "key", "-rawin", "-in", "payload", "-out", "out" });

        return toJson (makeJsonObject (
                           { { "payload", juce::Base64::toBase64 (text) },
                             { "signature", juce::Base64::toBase64 (signature.getData(), signature.getSize()) } }))
            .toStdString();
    }

    // Shares the scratch files "payload" and "out" with manifest(), so calls on one key must not
    // overlap, although both are const.
    juce::String sha256 (const std::string& bytes) const
    {
        temp.file ("payload").replaceWithData (bytes.data(), bytes.size());
        const auto digest = openssl ({ "dgst", "-sha256", "-binary", "-out", "out", "payload" });
        return juce::String::toHexString (digest.getData(), static_cast<int> (digest.getSize()), 0);
    }

private:
    juce::MemoryBlock openssl (std::vector<std::string> arguments) const
    {
        runProgram ({ .program = "openssl", .arguments = std::move (arguments), .workingFolder = temp.path() });
        juce::MemoryBlock output;
        // A command that writes elsewhere, as genpkey does to "key", leaves no "out" to read; the
        // constructor ignores the result.
        temp.file ("out").loadFileAsData (output);
        return output;
    }

    TempFolder temp;
};

/** A trusted HTTPS origin that offers release 9.0.0, build 900, until the test publishes something else. */
class ReleaseServer
{
public:
    static constexpr auto manifestPath = "/updates/linux-x64.json", installerPath = "/releases/9.0.0/900/Corvane.run";

    ReleaseServer() { publish (standInInstaller()); }
    // Runs before the members are destroyed, and frees replies that would otherwise wait for up to
    // an hour.
    ~ReleaseServer() { stalled = false; }

    static std::string standInInstaller()
    {
        juce::MemoryBlock bytes;
        platform::programFolder().getChildFile ("StandInInstaller").loadFileAsData (bytes);
        return { bytes.begin(), bytes.end() };
    }

    /** The arguments that the stand-in was started with, a line each. */
    static juce::File installRecord() { return juce::File ("~/installed"); }

    UpdateConfig config() const
    {
        auto result = UpdateConfig::forThisProgram();
        result.origin = server.url();
        result.manifestUrl = server.url (manifestPath);
        result.publicKey = key.publicKey();
        return result;
    }

    // Hash and size come from the given bytes, which need not be the ones served; tests use that
    // to make the two disagree.
    juce::var payloadFor (const std::string& installer) const
    {
        return makeJsonObject ({ { "schema", 1 },
                                 { "channel", "stable" },
                                 { "version", "9.0.0" },
                                 { "buildNumber", 900 },
                                 { "platform", "linux-x64" },
                                 { "minOS", "3.2.0" },
                                 { "notes", "Better clicks" },
                                 { "url", juce::String (server.url (installerPath)) },
                                 { "sha256", key.sha256 (installer) },
                                 { "size", static_cast<int> (installer.size()) },
                                 { "sourceCommit", juce::String::repeatedString ("a", 40) } });
    }

    // The two bodies are replaced one after the other, so call this while no check or download is
    // running.
    void publish (const std::string& installer)
    {
        serve (manifestPath, key.manifest (payloadFor (installer)));
        serve (installerPath, installer);
    }

    void serve (const std::string& path, std::string body)
    {
        const std::scoped_lock lock (mutex);
        bodies[path] = std::move (body);
    }

    const ReleaseKey key;

    /** Every body stops halfway until this is cleared. */
    std::atomic<bool> stalled { false };
    /** Every body moves, by a redirect, to the same path with a query. */
    std::atomic<bool> redirecting { false };

private:
    void answer (const httplib::Request& request, httplib::Response& reply)
    {
        // A redirected request carries a query and gets its answer here, which keeps the redirect
        // from looping.
        if (redirecting && request.params.empty())
            return reply.set_redirect (request.path + "?moved=1");

        const std::scoped_lock lock (mutex);
        // A copy, so that a later serve() cannot change a reply under way and the lock is not held
        // while one waits.
        const auto body = bodies[request.path];

        reply.set_content_provider (body.size(), "application/octet-stream",
                                    [this, body] (size_t offset, size_t, httplib::DataSink& sink)
                                    {
                                        // A body of 10 bytes goes out as 6 and then 4. The first
                                        // piece, at offset 0, is never held up, so a stalled
                                        // client still sees a little over half.
                                        const auto piece = body.substr (offset, body.size() / 2 + 1);
                                        return waitUntil ([&] { return offset == 0 || ! stalled; }, 1h)
                                               && sink.write (piece.data(), piece.size());
                                    });
    }

    std::mutex mutex;
    std::map<std::string, std::string> bodies;

    const Certificate certificate;
    const ScopedVariable trust { "SSL_CERT_FILE", certificate.certificateFile() };
    // Declared last, so that it starts after everything answer() uses exists and is destroyed
    // before any of it.
    const LocalWebServer server { [this] (httplib::Server& routes)
                                  { routes.Get (".*", std::bind_front (&ReleaseServer::answer, this)); },
                                  &certificate };
};

} // namespace corvane::test
