#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>

namespace corvane
{

/** Keeps one file of JSON lines for each meeting, and packs it into a ZIP when the meeting is over.

    Any thread may call anything here. Callers only filter, format and queue; a writer thread does the
    disk work, so recording never waits for the disk. Only sessions() and describeSession() read files on
    the caller's thread. Failures show in health() and in the counters of the end record, nowhere else.
*/
class DiagnosticLog final : private juce::Thread
{
public:
    enum class Event
    {
        begin = 0,
        metrics = 1,
        connection = 2,
        http = 3,
        device = 4,
        marker = 5,
        end = 6,
        overflow = 7
    };

    enum class EndReason
    {
        left = 0,
        ended = 1,
        failed = 2,
        shutdown = 3
    };

    /** How the latest session's file is doing; each beginSession() starts afresh. */
    enum class Health
    {
        healthy = 0,
        failure = 1, ///< no writer thread, or opening, writing or compressing failed
        sizeLimit = 2,
        queueFull = 3
    };

    /** What a stored session says about itself; whatever cannot be read keeps its default. */
    struct SessionInfo
    {
        juce::String version;
        int build = 0;
        std::int64_t durationUs = 0;
        bool complete = false;
    };

    /** Receives an empty text on success, otherwise the reason in English. */
    using ExportCallback = std::function<void (const juce::String& error)>;

    static constexpr std::int64_t defaultMaxFileBytes = 256 * 1024 * 1024;

    /** Starts the writer. The folder is created with the first session. */
    DiagnosticLog (const juce::File& folder, std::int64_t maxFileBytes);

    /** Ends an open session and waits until everything queued is written and packed. */
    ~DiagnosticLog() override;

    static juce::File defaultFolder();

    /** Ends a session that is still open and opens a new one. Returns its id, or 0 when it cannot. */
    std::uint64_t beginSession (bool join, const juce::String& version, int build);

    /** Does nothing unless this is the open session. */
    void endSession (std::uint64_t session, EndReason);

    /** Queues one line with those fields that pass filterFields(). Only the open session takes records. */
    void record (std::uint64_t session, Event type, const juce::var& fields);

    bool hasSession() const;

    /** The file of the open or last session; its ZIP once it has been packed. */
    juce::File sessionFile() const;

    Health health() const noexcept { return currentHealth; }

    /** An anonymous one-screen summary of the latest records. */
    juce::String statusText() const;

    /** The stored sessions, newest first. */
    juce::Array<juce::File> sessions() const;

    SessionInfo describeSession (const juce::File&) const;

    /** Writes the anonymous package of a stored or open session. `done` runs on the writer thread, or at
        once on the caller's when the queue is full. */
    void exportSession (const juce::File& session, const juce::File& zipDestination, ExportCallback done);

    /** Deletes a stored session, but never the open one. */
    void remove (const juce::File&);

    /** The whitelist: a new object with only the known measurements, flags and fixed words of `fields`.
        No free text passes, so no name, key or address can reach a file whatever a caller hands in. */
    static juce::var filterFields (const juce::var& fields);

private:
    enum class JobKind
    {
        open,
        line,
        close,
        exportPackage,
        remove
    };

    struct Job
    {
        JobKind kind = JobKind::line;
        std::uint64_t session = 0;
        juce::File file {}, target {};
        juce::String text {};
        bool flushNow = false;
        ExportCallback done {};
    };

    class Writer;

    void appendRecord (std::uint64_t session, Event type, const juce::var& fields);
    bool enqueue (Job);
    void run() override;

    const juce::File folder;
    const std::int64_t maxFileBytes;
    std::atomic<Health> currentHealth { Health::healthy };

    juce::CriticalSection lock; // guards everything below
    std::deque<Job> queue;
    std::uint64_t lastSessionId = 0, sessionId = 0;
    std::int64_t sequence = 0, sessionStartUs = 0;
    std::int64_t dropped = 0, rejected = 0; // since the latest session began
    juce::File latestFile;
    juce::var latestFields, connectionFields, audioFields;
};

/** How a meeting reports its records; called from the meeting's threads. */
using DiagnosticSink = std::function<void (std::uint64_t session, DiagnosticLog::Event type, const juce::var& fields)>;

} // namespace corvane
