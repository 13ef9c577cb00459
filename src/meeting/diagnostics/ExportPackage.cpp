/*
 * Builds the export ZIP of one session. The records are read from the plain file or out of its
 * archive, checked, filtered again and renumbered into a temporary snapshot, while a Tally gathers
 * what the manifest and the summary will say. Snapshot and texts are then packed into a second
 * temporary file, which replaces the destination in the last step, so an earlier failure leaves an
 * existing destination as it was. Each step returns an empty text or the message for the caller.
 * Damaged lines are left out and noted, but do not stop the export.
 */
#include "meeting/diagnostics/ExportPackage.h"

#include "core/Json.h"
#include "core/Text.h"
#include "meeting/diagnostics/DiagnosticFiles.h"
#include "meeting/diagnostics/DiagnosticRecord.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <optional>
#include <string>

namespace corvane
{
namespace
{

// Room for what a ZIP adds to its contents: with a limit of 256 MiB, a stored file of up to 257
// MiB is accepted.
constexpr juce::int64 archiveOverheadBytes = 1024 * 1024;
constexpr int readBlockBytes = 65536;

constexpr auto cannotRead = "Cannot read diagnostic file";
constexpr auto diskError = "Export disk error";

/** What the manifest and the summary say about the exported records. */
struct Tally
{
    juce::int64 rows = 0, lastTUs = 0, httpErrors = 0, captureDrops = 0, playoutDrops = 0;
    // Empty until a record carries a value, so that the summary can tell "unavailable" from a
    // measured 0.
    std::optional<double> maxRttMs;
    bool damaged = false, truncated = false, lastIsEnd = false;

    // Expects a record that passed isValidRecord() and its filtered fields. The filter's bound on
    // numbers is what keeps add() from overflowing.
    void count (const juce::var& record, const juce::var& fields)
    {
        const auto type = record["type"].toString();
        const auto httpStatus = (juce::int64) fields["httpStatus"];

        ++rows;
        lastTUs = record["tUs"];
        // Set anew by each record, so an end record followed by anything else does not count as an
        // end. The limit record has the type "end" as well, which is why complete() also asks for
        // `truncated`.
        lastIsEnd = type == "end";
        truncated = truncated || isLimitRecord (record);
        add (captureDrops, fields["captureDrops"]);
        add (playoutDrops, fields["playoutDrops"]);

        // An "http" record without a status reads as 0 and counts as an error, like 404; 200 to
        // 299 do not.
        if (type == "http" && (httpStatus < 200 || httpStatus >= 300))
            ++httpErrors;

        if (! fields["rttMs"].isVoid())
            maxRttMs = std::max (maxRttMs.value_or (0.0), (double) fields["rttMs"]);
    }

    bool complete() const { return lastIsEnd && ! damaged && ! truncated; }

    juce::String manifest() const
    {
        return toReadableJson (makeJsonObject ({ { "schema", diagnosticSchema },
                                                 { "rows", rows },
                                                 { "complete", complete() },
                                                 { "damaged", damaged },
                                                 { "truncated", truncated } }));
    }

    juce::String summary() const
    {
        juce::String text ("Corvane anonymous diagnostic log\n");
        text << "rows=" << rows << "\n"
             << "complete=" << (complete() ? "true" : "false") << "\n"
             << "durationSeconds=" << formatFixed ((double) lastTUs / 1.0e6, 2) << "\n"
             << "maxRttMs=" << (maxRttMs ? formatFixed (*maxRttMs, 2) : "unavailable") << "\n"
             << "httpErrors=" << httpErrors << "\n"
             << "captureDrops=" << captureDrops << "\n"
             << "playoutDrops=" << playoutDrops << "\n"
             << "These are measurements; network cause requires analysis of both clients.\n";
        return text;
    }

private:
    /** Saturates, since a file can claim any number of drops. */
    static void add (juce::int64& sum, juce::int64 amount)
    {
        // A filtered amount is at most 1e16 and the sum at most 2^62, about 4.6e18, so adding them
        // stays below the 64-bit maximum of about 9.2e18 before the clamp.
        constexpr auto limit = juce::int64 { 1 } << 62;
        sum = std::clamp (sum + amount, -limit, limit);
    }
};

/** False only when the disk refused the copy. */
bool copyLine (const std::string& line, juce::OutputStream& out, Tally& tally)
{
    // An overlong line is not even parsed; the void record then fails the check below.
    const auto record = line.size() <= maxRecordBytes ? parseStoredObject (line) : juce::var();

    if (! isValidRecord (record))
    {
        tally.damaged = true;
        return true;
    }

    // Filtered again although the log did so before writing, because a stored file may hold
    // anything.
    const auto fields = DiagnosticLog::filterFields (record["fields"]);
    tally.count (record, fields);
    // count() must come first: it has raised `rows`, which serves as the new number. Exported
    // records therefore run 1, 2, 3 without gaps, even where lines were lost.
    return out.writeText (formatRecord (record["type"], tally.rows, tally.lastTUs, fields), false, false, nullptr);
}

juce::String copyRecords (juce::InputStream& in, juce::int64 maxBytes, juce::FileOutputStream& out, Tally& tally)
{
    // `line` lives across blocks, since a record may begin in one and end in the next.
    std::string block (readBlockBytes, '\0'), line;
    juce::int64 position = 0;

    while (const auto bytesRead = in.read (block.data(), readBlockBytes))
    {
        position += bytesRead;

        // A negative count is a read error; it is not zero, so the loop lets it in. Counting the
        // bytes also stops an archive entry that unpacks to more than it claimed.
        if (bytesRead < 0 || position > maxBytes)
            return cannotRead;

        for (const auto byte : std::string_view (block.data(), (std::size_t) bytesRead))
        {
            if (byte == '\n')
            {
                if (! copyLine (std::exchange (line, {}), out, tally))
                    return diskError;
            }
            else if (line.size() <= maxRecordBytes) // one byte more is enough to know that it is too long
            {
                line += byte;
            }
        }
    }

    // The loop ends on a read of 0 bytes, which before the end of the stream means a failure.
    if (! in.isExhausted())
        return cannotRead;

    // Text left in `line` is a last record without its line feed, as a write that was cut short
    // leaves behind. It is not exported. Fewer or more bytes than announced count as damage too.
    tally.damaged = tally.damaged || ! line.empty() || position != in.getTotalLength();
    return flushCompletely (out) ? "" : diskError;
}

juce::String takeSnapshot (const juce::File& stored, juce::int64 maxBytes, const juce::File& snapshot, Tally& tally)
{
    // Declared before the stream that reads from it, so that it is destroyed after it.
    std::optional<juce::ZipFile> archive;

    if (stored.hasFileExtension ("zip") && ! verifyArchive (archive.emplace (stored), maxBytes))
        return "Invalid diagnostic archive";

    const auto in = archive ? openPackageEntry (*archive, recordsEntryName) : stored.createInputStream();

    if (in == nullptr || in->getTotalLength() > maxBytes)
        return cannotRead;

    const auto out = openForWriting (snapshot);
    return out != nullptr ? copyRecords (*in, maxBytes, *out, tally) : "Cannot create private export snapshot";
}

juce::String writePackage (const juce::File& snapshot, const Tally& tally, const juce::File& package)
{
    auto records = snapshot.createInputStream();

    if (records == nullptr)
        return "Cannot read export snapshot";

    juce::ZipFile::Builder zip;
    // The builder reads this stream only in writeToStream(), so the snapshot must exist until
    // then.
    addPackageEntry (zip, recordsEntryName, std::move (records));
    addPackageEntry (zip, "manifest.json", tally.manifest());
    addPackageEntry (zip, "summary.txt", tally.summary());

    const auto out = openForWriting (package);

    if (out == nullptr || ! zip.writeToStream (*out, nullptr))
        return "Cannot write diagnostic package";

    return flushCompletely (*out) ? "" : diskError;
}

} // namespace

juce::String writeExportPackage (const SessionStore& store, const juce::File& session, const juce::File& zipDestination)
{
    const auto stored = SessionStore::storedFile (session);

    // Refusing a session file as destination keeps an export from overwriting a stored session.
    // The size is checked before anything is opened.
    if (! store.isSessionFile (session) || ! store.isSessionFile (stored) || ! stored.existsAsFile()
        || stored.getSize() > store.maxFileBytes + archiveOverheadBytes || ! zipDestination.hasFileExtension ("zip")
        || zipDestination.isSymbolicLink() || store.isSessionFile (zipDestination))
        return "Invalid diagnostic file or ZIP destination";

    // Both temporary files are deleted on every way out. They belong to this function, so the
    // helpers have closed their streams by then. The package lies beside its destination, which
    // lets the final move stay in one folder.
    const juce::TemporaryFile snapshot (store.folder.getChildFile ("export-snapshot.jsonl"));
    const juce::TemporaryFile package (zipDestination);
    Tally tally;

    // Must come before writePackage(), which needs the finished tally for the manifest and the
    // summary.
    if (auto error = takeSnapshot (stored, store.maxFileBytes, snapshot.getFile(), tally); error.isNotEmpty())
        return error;

    if (auto error = writePackage (snapshot.getFile(), tally, package.getFile()); error.isNotEmpty())
        return error;

    return platform::moveOver (package.getFile(), zipDestination) ? "" : "Cannot save diagnostic package";
}

} // namespace corvane
