/*
 * Runs the writer thread: it takes one job at a time from the front of the queue, carries it out
 * on the disk and flushes when due. Open, line and close jobs share one stream and the id of the
 * session it belongs to; lines and closes for another session are skipped. The stream and its
 * state belong to this thread alone and need no lock. The log's lock is taken briefly to fetch a
 * job, to publish a packed file's name and to report health.
 */
#include "core/Json.h"
#include "core/SteadyClock.h"
#include "meeting/diagnostics/DiagnosticFiles.h"
#include "meeting/diagnostics/DiagnosticLog.h"
#include "meeting/diagnostics/DiagnosticRecord.h"
#include "meeting/diagnostics/ExportPackage.h"

#include <optional>

namespace corvane
{
namespace
{

// What a killed process can lose.
constexpr std::int64_t flushIntervalUs = 1'000'000;
// While a file is open the thread wakes this often even without jobs, so that the last lines of a
// quiet spell are flushed in time.
constexpr int idleCheckMs = 10;

// Room that is always left for the limit record.
constexpr std::int64_t reservedBytes = 256;

} // namespace

/** The log's side on the writer thread. It never holds the log's lock while it works on the disk. */
class DiagnosticLog::Writer
{
public:
    explicit Writer (DiagnosticLog& owner) : log (owner), store { owner.folder, owner.maxFileBytes } {}

    void run()
    {
        for (;;)
        {
            // Read first: whatever was queued before the request is then sure to be seen.
            const bool exiting = log.threadShouldExit();
            const auto job = takeJob();

            if (job)
                carryOut (*job);
            else if (exiting)
                return;

            // Markers and end records go to the disk at once, other lines at the next interval.
            if ((job && job->flushNow) || steadyNowUs() - lastFlushUs >= flushIntervalUs)
                flush();

            // Without a file nothing is waiting for a flush, so the thread sleeps until enqueue()
            // or stopThread() wakes it.
            if (! job)
                log.wait (stream != nullptr ? idleCheckMs : -1);
        }
    }

private:
    std::optional<Job> takeJob()
    {
        const juce::ScopedLock guard (log.lock);

        if (log.queue.empty())
            return {};

        auto job = std::move (log.queue.front());
        log.queue.pop_front();
        return job;
    }

    void carryOut (const Job& job)
    {
        switch (job.kind)
        {
            case JobKind::open: return open (job);
            case JobKind::line: return writeLine (job);
            case JobKind::close: return close (job);
            case JobKind::exportPackage: return exportPackage (job);
            case JobKind::remove: return store.remove (job.file);
        }
    }

    void open (const Job& job)
    {
        // A stream can still be open here if the queue had no room for the close job.
        stream.reset();
        // Set before anything can fail, because report() ignores troubles of any session but the
        // latest.
        session = job.session;
        limitReached = false;

        if (! store.folder.isSymbolicLink() && store.folder.createDirectory())
        {
            store.pruneSessions (job.file);
            stream = openForWriting (job.file);
        }

        if (stream == nullptr)
            report (Health::failure);
    }

    void writeLine (const Job& job)
    {
        if (job.session != session || stream == nullptr || limitReached)
            return;

        // With a limit of 1024 bytes, lines may fill the first 768: at position 700 a line of 68
        // bytes still fits and one of 69 does not.
        if (stream->getPosition() + (juce::int64) job.text.getNumBytesAsUTF8() <= store.maxFileBytes - reservedBytes)
            return write (job.text);

        // The limit record takes over the number and time of the line it replaces, so the sequence
        // shows no gap. Later lines, the regular end record included, are ignored, which keeps it
        // the last line.
        const auto refused = parseStoredObject (job.text.toRawUTF8());
        write (formatRecord ("end", refused["sequence"], refused["tUs"], makeJsonObject ({ { "reason", "limit" } })));
        flush();
        limitReached = true;
        report (Health::sizeLimit);
    }

    void close (const Job& job)
    {
        if (job.session != session)
            return;

        const bool intact = flush();
        stream.reset();

        // A file that did not reach the disk whole is not packed. The stream is closed first, so
        // that compressing works on a finished file.
        if (intact && store.compressSession (job.file).isNotEmpty())
            report (Health::failure);

        const auto stored = SessionStore::storedFile (job.file);

        // A new session may have begun while this job was waiting, and its file name must stay.
        if (const juce::ScopedLock guard (log.lock); log.latestFile == job.file)
            log.latestFile = stored;

        store.pruneSessions (stored);
    }

    void exportPackage (const Job& job)
    {
        // Lets an export of the open session see every line written so far.
        flush();
        const auto error = writeExportPackage (store, job.file, job.target);

        if (job.done)
            job.done (error);
    }

    void write (const juce::String& line)
    {
        if (! stream->write (line.toRawUTF8(), line.getNumBytesAsUTF8()))
            report (Health::failure);
    }

    /** True when there is a file and it holds every line. */
    bool flush()
    {
        if (stream == nullptr)
            return false;

        const bool intact = flushCompletely (*stream);
        // Also set after a failed flush, so a disk in trouble is tried again once per interval and
        // not on every pass.
        lastFlushUs = steadyNowUs();

        if (! intact)
            report (Health::failure);

        return intact;
    }

    /** Only the latest session's troubles are shown, and reaching the limit never hides a failure. */
    void report (Health health)
    {
        // The atomic alone would not do: the check and the change must not be split by a
        // beginSession() that resets the health.
        const juce::ScopedLock guard (log.lock);

        if (session == log.lastSessionId && log.currentHealth != Health::failure)
            log.currentHealth = health;
    }

    DiagnosticLog& log;
    const SessionStore store;
    std::unique_ptr<juce::FileOutputStream> stream;
    std::uint64_t session = 0;
    std::int64_t lastFlushUs = 0;
    bool limitReached = false;
};

void DiagnosticLog::run()
{
    Writer (*this).run();
}

} // namespace corvane
