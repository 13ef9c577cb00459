/*
 * Runs update checks and installer downloads on a worker thread and publishes their outcome, under
 * one mutex, for callers that poll. A check fetches the signed manifest and stores the release
 * that it describes; a download works from that stored release, which is why it has to follow a
 * check that ended as available. A request marks the status as working before its thread starts,
 * and the worker's last act is to replace that status with a final one. Handing out the installer
 * verifies the file again on the caller's thread, outside the mutex.
 */
#include "update/UpdateController.h"

#include "platform/AtomicFile.h"
#include "platform/HttpClient.h"
#include "platform/Threads.h"
#include "update/Installer.h"

#include <mutex>
#include <thread>

namespace corvane
{

using namespace std::chrono_literals;

class UpdateController::Impl
{
public:
    Impl (Config configToUse, Transport transportToUse)
        : config (std::move (configToUse)), transport (std::move (transportToUse))
    {
    }

    // Setting the working state here, under the lock, is what keeps requests one at a time: a
    // second caller finds it and gets false. A failed or cancelled download also needs a new check
    // first, as its state is no longer available.
    bool request (bool download)
    {
        // Still held when the assignment to `worker` joins the old thread. That cannot deadlock,
        // because a status that is not working means that the old worker has taken this lock for
        // the last time.
        const std::scoped_lock lock (mutex);

        if (status.isWorking() || (download && status.state != State::available))
            return false;

        // A check forgets the earlier release, so its version and notes are not shown beside a
        // check that fails.
        if (! download)
            release = {};

        status = download ? Outcome { State::downloading, "Downloading update." }.about (release)
                          : Outcome { State::checking, "Checking for updates." }.about (release);

        // The previous worker has published its outcome, which was the last thing that it did.
        worker = std::jthread ([this, download, known = release] (std::stop_token cancelled)
                               { run (download, known, cancelled); });
        return true;
    }

    // Only asks the worker to stop. The status stays as it is until the worker ends and publishes
    // the cancelled state.
    void cancel()
    {
        const std::scoped_lock lock (mutex);
        worker.request_stop();
    }

    // Copies both under one lock, so that the status and the release belong to the same request.
    std::pair<Status, UpdateRelease> current() const
    {
        const std::scoped_lock lock (mutex);
        return { status, release };
    }

private:
    // What a step decides by itself; `about` adds the facts of the release. Progress is 1 for a
    // ready installer and otherwise starts again from 0, also after a download that broke off
    // halfway.
    struct Outcome
    {
        Status about (const UpdateRelease& release) const
        {
            return { state,
                     message,
                     release.version,
                     release.notes,
                     release.buildNumber,
                     installer,
                     state == State::ready ? 1.0 : 0.0,
                     release.size };
        }

        State state;
        juce::String message;
        juce::File installer;
    };

    // Works on its own copy of the release, so that network and disk work need no lock. A check
    // fills the copy in and a download only reads it.
    void run (bool download, UpdateRelease known, const std::stop_token& cancelled)
    {
        platform::setCurrentThreadName ("Corvane updates");
        Outcome outcome;

        // An exception that left the thread's function would end the whole program.
        try
        {
            outcome = download ? downloadInstaller (known, cancelled) : check (known, cancelled);
        }
        catch (const std::exception&)
        {
            outcome = { State::failed, "Update operation failed." };
        }

        // Reading the stop flag under the lock that `cancel` takes puts each cancel either before
        // the final status or after it. A stop request outranks the outcome, so a fetch that it
        // broke off shows as cancelled and not as failed.
        const std::scoped_lock lock (mutex);
        release = known;
        status =
            (cancelled.stop_requested() ? Outcome { State::cancelled, "Update cancelled." } : outcome).about (release);
    }

    Outcome check (UpdateRelease& found, const std::stop_token& cancelled) const
    {
        if (! config.isConfigured())
            return { State::failed, "Update verification is not configured." };

        std::string manifest;
        // The piece that crosses the limit is appended before it is refused, so the text can
        // exceed the limit by one piece at most.
        const auto collect = [&] (std::string_view piece)
        { return manifest.append (piece).size() <= maxManifestBytes; };

        if (! fetch (config.manifestUrl, collect, 20s, cancelled))
            return { State::failed, "Cannot retrieve the update manifest." };

        if (juce::String error; ! verifyManifest (manifest, config, found, error))
            return { State::failed, error };

        // Older builds were refused by `verifyManifest`. With build 7 installed, 7 is up to date
        // and 8 is available.
        return found.buildNumber > config.installedBuild ? Outcome { State::available, "Update available." }
                                                         : Outcome { State::upToDate, "Corvane is up to date." };
    }

    // Downloads under a temporary name in a new folder, and gives the file its final name only
    // once it has been verified.
    Outcome downloadInstaller (const UpdateRelease& wanted, const std::stop_token& cancelled)
    {
        // Asked for on top of the installer: one of 100 MiB needs at least 116 MiB free.
        constexpr auto spareBytes = 16 * 1024 * 1024;

        const auto prepare = [] (const juce::File& folder)
        { return isSafeDirectory (folder) && platform::makeFolderPrivate (folder) && isSafeDirectory (folder); };

        const auto& cache = config.downloadFolder;

        if (cache == juce::File() || ! prepare (cache) || cache.getBytesFreeOnVolume() < wanted.size + spareBytes)
            return { State::failed, "Cannot create a safe update cache or insufficient disk space." };

        const auto folder = cache.getChildFile (juce::Uuid().toString());

        if (folder.exists() || ! prepare (folder))
            return { State::failed, "Cannot create the update download directory." };

        // A folder that holds a verified installer is not empty, and so stays.
        const auto part = folder.getChildFile ("Corvane.part");
        // Declared before `verified`, so it runs after that handle is closed; Windows can refuse
        // to delete a file that is still open.
        const juce::ScopeGuard tidyUp { [&] { part.deleteFile() && folder.deleteFile(); } };

        // The manifest rules allow only three plain numbers and a build from 1 to 9999, so no path
        // separator can get in. Version 1.2.3, build 45 becomes `Corvane-1.2.3-45.exe` on
        // windows-x64.
        const auto installer =
            folder.getChildFile ("Corvane-" + wanted.version + "-" + juce::String (wanted.buildNumber)
                                 + installerExtension (wanted.platform));
        juce::String error;
        const auto verified = save (wanted, part, cancelled) ? verifyInstaller (part, wanted, error) : std::nullopt;

        if (verified && ! cancelled.stop_requested() && ! installer.exists() && verified->makeExecutable()
            && platform::moveOver (part, installer))
            return { State::ready, "Verified installer ready.", installer };

        return { State::failed, error.isNotEmpty() ? error : "Update download failed; no installer is available." };
    }

    bool save (const UpdateRelease& wanted, const juce::File& file, const std::stop_token& cancelled)
    {
        juce::FileOutputStream stream (file);

        const auto write = [&] (std::string_view piece)
        {
            // Tested before writing, so no byte beyond the signed size reaches the disk: with 90
            // of 100 written, a piece of 10 is taken and one of 11 refused. The position counts
            // from zero because the folder is new; JUCE opens an existing file at its end.
            if (stream.getPosition() + std::ssize (piece) > wanted.size || ! stream.write (piece.data(), piece.size()))
                return false;

            const std::scoped_lock lock (mutex);
            // The size is at least 1 by the manifest rules, so this cannot divide by zero.
            status.progress = static_cast<double> (stream.getPosition()) / static_cast<double> (wanted.size);
            return true;
        };

        if (! stream.openedOk() || ! fetch (wanted.url, write, 300s, cancelled))
            return false;

        // Writes out what is buffered, so that a late disk error shows in the status. The size
        // test then catches a body that was too short.
        stream.flush();
        return stream.getStatus().wasOk() && stream.getPosition() == wanted.size;
    }

    // Both the manifest and the installer pass through here, so the origin rule holds for each,
    // with a replacement transport too.
    bool fetch (const juce::String& url, const Sink& sink, std::chrono::seconds timeout,
                const std::stop_token& cancelled) const
    {
        constexpr auto ok = 200;

        if (cancelled.stop_requested() || ! isUnderOrigin (url, config.origin))
            return false;

        if (transport)
            return transport (url, sink, cancelled) && ! cancelled.stop_requested();

        // Sizes and digests count the bytes as stored on the server, hence no compression. The
        // sink refuses the body of any response but a 200, so an error page is not taken for
        // content.
        const auto response = platform::HttpClient().perform (
            { .url = url.toStdString(),
              .headers = { "Accept-Encoding: identity" },
              .connectTimeout = 10s,
              .timeout = timeout,
              .maxBodyBytes = UpdateRelease::maxSize,
              .sink = [&] (int code, std::string_view piece) { return code == ok && sink (piece); } },
            cancelled);

        return response.outcome == platform::HttpResponse::Outcome::completed && response.status == ok;
    }

    // Neither changes after construction, so the worker reads them without the lock.
    const Config config;
    const Transport transport;

    mutable std::mutex mutex; // guards the rest
    Status status;
    UpdateRelease release;
    std::jthread worker; // last, so that it is cancelled and joined first
};

UpdateController::UpdateController (Config config, Transport transport)
    : impl (std::make_unique<Impl> (std::move (config), std::move (transport)))
{
}

// Defined here because the `unique_ptr` needs the complete `Impl` to destroy it.
UpdateController::~UpdateController() = default;

bool UpdateController::check()
{
    return impl->request (false);
}

bool UpdateController::download()
{
    return impl->request (true);
}

void UpdateController::cancel()
{
    impl->cancel();
}

UpdateController::Status UpdateController::state() const
{
    return impl->current().first;
}

std::optional<platform::HeldFile> UpdateController::verifiedInstaller (juce::String& error) const
{
    // A copy, so that reading a large file does not hold up the worker or other callers.
    const auto [status, release] = impl->current();

    if (status.state == State::ready)
        return verifyInstaller (status.installer, release, error);

    error = "No verified installer is ready.";
    return std::nullopt;
}

} // namespace corvane
