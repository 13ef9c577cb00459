/*
 * Turns calls from any thread into jobs on a bounded queue that the writer thread empties.
 * beginSession() queues an open job, each accepted record becomes a line job, and endSession()
 * queues a last record and then a close job, in the order in which the writer must carry them out.
 * One lock guards the session ids, the counters and the queue. It is re-entrant, and the methods
 * rely on that when they call each other while holding it.
 */
#include "meeting/diagnostics/DiagnosticLog.h"

#include "core/Json.h"
#include "core/SteadyClock.h"
#include "meeting/diagnostics/DiagnosticRecord.h"
#include "meeting/diagnostics/SessionStore.h"
#include "platform/Folders.h"

namespace corvane
{
namespace
{

// Keeps the limit well above the bytes that the writer reserves for its limit record: 1024 less
// 256 still leaves 768 for lines.
constexpr std::int64_t minFileBytes = 1024;

// With lines of at most 16 KiB, a stalled disk costs at most 32 MiB of memory.
constexpr std::size_t maxQueuedJobs = 2048;

#if JUCE_ARM
constexpr auto architecture = "arm64";
#else
constexpr auto architecture = "x64";
#endif

// Each word must also stand in the "reason" vocabulary of filterFields(), or the end record loses
// its reason. An unknown value falls through to "failed".
const char* reasonName (DiagnosticLog::EndReason reason)
{
    switch (reason)
    {
        case DiagnosticLog::EndReason::left: return "left";
        case DiagnosticLog::EndReason::ended: return "ended";
        case DiagnosticLog::EndReason::shutdown: return "shutdown";
        case DiagnosticLog::EndReason::failed: break;
    }

    return "failed";
}

} // namespace

DiagnosticLog::DiagnosticLog (const juce::File& folderToUse, std::int64_t fileLimit)
    : Thread ("Corvane diagnostic writer"), folder (folderToUse), maxFileBytes (std::max (fileLimit, minFileBytes))
{
    // Started in the body, when all members exist, because run() uses them at once.
    if (! startThread())
        currentHealth = Health::failure;
}

DiagnosticLog::~DiagnosticLog()
{
    // The end record and the close job must be queued before the thread is told to stop, since the
    // writer leaves only when it finds the queue empty. The -1 waits without a time limit; with
    // one, JUCE would kill the thread in the middle of a write.
    endSession (sessionId, EndReason::shutdown);
    stopThread (-1);
}

juce::File DiagnosticLog::defaultFolder()
{
    return platform::localDataFolder().getChildFile ("Logs");
}

std::uint64_t DiagnosticLog::beginSession (bool join, const juce::String& version, int build)
{
    const juce::ScopedLock guard (lock);
    // Comes before the counters are reset, because the old session's end record still reports
    // them.
    endSession (sessionId, EndReason::left);

    if (! isThreadRunning())
    {
        currentHealth = Health::failure;
        return 0;
    }

    // The id is used up even if the open job finds no room, so no two sessions share one. Health
    // is reset before enqueue(), which may set it to queueFull.
    ++lastSessionId;
    sequence = dropped = rejected = 0;
    sessionStartUs = steadyNowUs();
    currentHealth = Health::healthy;
    latestFields = connectionFields = audioFields = juce::var();
    latestFile = SessionStore { folder, maxFileBytes }.newSessionFile();

    if (! enqueue ({ .kind = JobKind::open, .session = lastSessionId, .file = latestFile }))
        return 0;

    // Set only once the open job is queued. Until then it is 0, and appendRecord() refuses
    // everything.
    sessionId = lastSessionId;
    appendRecord (sessionId, Event::begin,
                  makeJsonObject ({ { "action", join ? "join" : "create" },
                                    { "version", version },
                                    { "build", build },
                                    { "os", "other" },
                                    { "arch", architecture } }));
    return sessionId;
}

void DiagnosticLog::endSession (std::uint64_t session, EndReason reason)
{
    const juce::ScopedLock guard (lock);

    // A late call with the id of an earlier meeting must not close the present one.
    if (session == 0 || session != sessionId)
        return;

    // Must run while `sessionId` is still set, or appendRecord() would reject the end record
    // itself.
    appendRecord (session, Event::end,
                  makeJsonObject ({ { "reason", reasonName (reason) },
                                    { "dropped", juce::int64 { dropped } },
                                    { "rejected", juce::int64 { rejected } } }));
    enqueue ({ .kind = JobKind::close, .session = session, .file = latestFile });
    sessionId = 0;
}

void DiagnosticLog::record (std::uint64_t session, Event type, const juce::var& fields)
{
    const juce::ScopedLock guard (lock);
    appendRecord (session, type, fields);
}

bool DiagnosticLog::hasSession() const
{
    const juce::ScopedLock guard (lock);
    return sessionId != 0;
}

juce::File DiagnosticLog::sessionFile() const
{
    const juce::ScopedLock guard (lock);
    return latestFile;
}

juce::String DiagnosticLog::statusText() const
{
    const juce::ScopedLock guard (lock);

    juce::String text ("Corvane diagnostics schema1");
    text << "\nconnection=" << toReadableJson (connectionFields) << "\naudio=" << toReadableJson (audioFields)
         << "\nlatest=" << toReadableJson (latestFields) << "\nloggerDropped=" << juce::int64 { dropped }
         << "; loggerHealth=" << (int) health();
    return text;
}

juce::Array<juce::File> DiagnosticLog::sessions() const
{
    return SessionStore { folder, maxFileBytes }.sessions();
}

DiagnosticLog::SessionInfo DiagnosticLog::describeSession (const juce::File& file) const
{
    return SessionStore::describeSession (file);
}

void DiagnosticLog::exportSession (const juce::File& session, const juce::File& zipDestination, ExportCallback done)
{
    // `done` is copied into the job, not moved, so that it can still be called here when the queue
    // is full. The lock is free again by then.
    if (! enqueue ({ .kind = JobKind::exportPackage, .file = session, .target = zipDestination, .done = done }) && done)
        done ("Diagnostic queue is full");
}

void DiagnosticLog::remove (const juce::File& file)
{
    const juce::ScopedLock guard (lock);

    // Comparing under the .jsonl extension protects the open session under its ZIP's name as well.
    // The lock keeps a new session from starting between the check and the queuing.
    if (sessionId == 0 || file.withFileExtension ("jsonl") != latestFile)
        enqueue ({ .kind = JobKind::remove, .file = file });
}

// The caller holds the lock, so numbers are given out in the order in which lines are queued.
void DiagnosticLog::appendRecord (std::uint64_t session, Event type, const juce::var& fields)
{
    if (session == 0 || session != sessionId)
    {
        ++rejected;
        return;
    }

    // A dropped line uses up its number, so that a reader sees the gap.
    const auto filtered = filterFields (fields);
    const auto line = formatRecord (recordTypeName (type), ++sequence, steadyNowUs() - sessionStartUs, filtered);

    if (line.getNumBytesAsUTF8() > maxRecordBytes)
    {
        ++dropped;
        return;
    }

    enqueue ({ .session = session, .text = line, .flushNow = type == Event::marker || type == Event::end });
    // Updated even if the queue refused the line: statusText() shows the latest values reported,
    // not the latest stored.
    latestFields = filtered;

    if (type == Event::connection)
        connectionFields = filtered;

    if (filtered["source"].toString() == "capture")
        audioFields = filtered;
}

bool DiagnosticLog::enqueue (Job job)
{
    const juce::ScopedLock guard (lock);

    // Jobs of every kind count as dropped here, exports and removals included.
    if (queue.size() >= maxQueuedJobs)
    {
        ++dropped;
        currentHealth = Health::queueFull;
        return false;
    }

    queue.push_back (std::move (job));
    // Wakes the writer, which sleeps without a time limit while no file is open.
    notify();
    return true;
}

} // namespace corvane
