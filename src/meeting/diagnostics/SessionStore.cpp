/*
 * Manages the folder of session logs, where a session is a file of JSON lines until a ZIP takes
 * its place. isSessionFile is the gate that listing, compressing and removing pass through, and
 * pruning works from that list. Modification times carry the age of a session, so they decide both
 * the order of the list and what gets pruned. Compression writes to a temporary file, compares it
 * with the source, moves it into place and deletes the source last, so a failure at any step
 * leaves the records readable. Descriptions come from both ends of a plain log, or from the info
 * entry of a ZIP.
 */
#include "meeting/diagnostics/SessionStore.h"

#include "core/Json.h"
#include "core/Text.h"
#include "meeting/diagnostics/DiagnosticFiles.h"
#include "meeting/diagnostics/DiagnosticRecord.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace corvane
{
namespace
{

using SessionInfo = DiagnosticLog::SessionInfo;

constexpr auto namePrefix = "session-";
constexpr int nameDigits = 32;
constexpr juce::int64 maxFolderBytes = 1024 * 1024 * 1024;
constexpr double maxAgeDays = 14;
// The extra 1 MiB leaves room for the info entry and the ZIP's own structures when a full log
// hardly shrinks.
constexpr juce::int64 maxArchiveBytes = DiagnosticLog::defaultMaxFileBytes + 1024 * 1024;
constexpr std::size_t compareBlockBytes = 65536;

// Returns fewer bytes at the end of the stream, and none after a read error, so callers must check
// the length where it matters. `maxBytes` must fit in an int.
std::string readUpTo (juce::InputStream& in, std::size_t maxBytes)
{
    std::string bytes (maxBytes, '\0');
    bytes.resize ((std::size_t) std::max (0, in.read (bytes.data(), (int) maxBytes)));
    return bytes;
}

SessionInfo readVersionAndBuild (const juce::var& unfiltered)
{
    using Limits = std::numeric_limits<int>;

    const auto fields = DiagnosticLog::filterFields (unfiltered);
    // Clamped before the cast, so that a number too large for an int, such as 3,000,000,000,
    // becomes 2,147,483,647 instead of wrapping.
    const auto build = std::clamp<juce::int64> (fields["build"], Limits::min(), Limits::max());
    return { .version = fields["version"].toString(), .build = (int) build };
}

/** Reads only both ends of the file, because the list of sessions is built on the message thread. */
SessionInfo describeLines (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return {};

    const auto head = readUpTo (in, maxRecordBytes);
    // Version and build come from the "fields" of the first line. Without a line break, `find`
    // gives npos and the whole block is parsed.
    auto info = readVersionAndBuild (parseStoredObject (head.substr (0, head.find ('\n')))["fields"]);

    // A file shorter than one block starts at 0, so head and tail then cover the same bytes.
    const auto tailStart = std::max<juce::int64> (0, in.getTotalLength() - (juce::int64) maxRecordBytes);
    in.setPosition (tailStart);
    const auto tail = readUpTo (in, maxRecordBytes);

    for (std::size_t start = 0, end = 0; start < tail.size(); start = end + 1)
    {
        end = std::min (tail.find ('\n', start), tail.size());
        // The tail may begin in the middle of a record. Its first piece is therefore skipped,
        // unless the tail is the whole file.
        const bool beganEarlier = start == 0 && tailStart > 0;

        if (end == start || beganEarlier)
            continue;

        const auto record = parseStoredObject (tail.substr (start, end - start));
        // Overwritten for each line, so the last one decides. The final line break shows that this
        // line was written to its end, and an end caused by the size limit does not count as
        // complete.
        info.complete = tail.ends_with ('\n') && record["type"].toString() == "end" && ! isLimitRecord (record);

        // A torn last line clears `complete` but keeps the duration of the last record that could
        // be parsed.
        if (record.isObject())
            info.durationUs = isDuration (record["tUs"]) ? (juce::int64) record["tUs"] : 0;
    }

    return info;
}

SessionInfo describeArchive (const juce::File& file)
{
    // Link and size are tested before the ZIP is opened, so an oversized file costs no more than a
    // look at its size.
    if (file.isSymbolicLink() || file.getSize() > maxArchiveBytes)
        return {};

    juce::ZipFile zip (file);

    if (! verifyArchive (zip, DiagnosticLog::defaultMaxFileBytes))
        return {};

    // The entry is dereferenced at once, which the verification above has to come before.
    const auto text = readUpTo (*openPackageEntry (zip, infoEntryName), maxRecordBytes + 1);
    const auto stored = parseStoredObject (text);

    // The length must equal the declared one, so an entry that was cut short by the read limit is
    // refused. Any failed test gives an empty SessionInfo.
    if ((juce::int64) text.size() != zip.getEntry (infoEntryName)->uncompressedSize || ! hasKnownSchema (stored)
        || ! stored["complete"].isBool() || ! isDuration (stored["durationUs"]))
        return {};

    auto info = readVersionAndBuild (stored);
    info.durationUs = (juce::int64) stored["durationUs"];
    info.complete = stored["complete"];
    return info;
}

juce::String writeArchive (const juce::File& jsonl, const juce::File& destination)
{
    // The description is stored beside the records, so that describeArchive can read it there
    // instead of scanning lines.
    const auto info = describeLines (jsonl);
    auto records = jsonl.createInputStream();

    if (records == nullptr)
        return "Cannot read diagnostic file";

    juce::ZipFile::Builder zip;
    addPackageEntry (zip, recordsEntryName, std::move (records));
    addPackageEntry (zip, infoEntryName,
                     toStoredJson (makeJsonObject ({ { "schema", diagnosticSchema },
                                                     { "version", info.version },
                                                     { "build", info.build },
                                                     { "durationUs", juce::int64 { info.durationUs } },
                                                     { "complete", info.complete } })));

    const auto out = openForWriting (destination);

    if (out == nullptr)
        return "Cannot create compressed diagnostic file";

    if (! zip.writeToStream (*out, nullptr))
        return "Cannot compress diagnostic file";

    // Buffered bytes may reach the disk only here, so a full disk can still show up after the ZIP
    // seemed written.
    return flushCompletely (*out) ? "" : "Diagnostic compression disk error";
}

juce::String compareWithArchive (const juce::File& jsonl, const juce::File& archive, juce::int64 maxFileBytes)
{
    juce::ZipFile zip (archive);

    if (! verifyArchive (zip, maxFileBytes))
        return "Cannot verify diagnostic archive";

    juce::FileInputStream original (jsonl);
    const auto packed = openPackageEntry (zip, recordsEntryName);

    if (original.failedToOpen() || original.getTotalLength() != zip.getEntry (recordsEntryName)->uncompressedSize)
        return "Diagnostic archive length mismatch";

    while (! original.isExhausted())
    {
        // Comparing in blocks keeps memory use small for a large log. An empty block before the
        // end means a read error, and without that test the loop would not finish. A short read
        // from the ZIP differs in length and counts as a mismatch.
        const auto block = readUpTo (original, compareBlockBytes);

        if (block.empty() || block != readUpTo (*packed, block.size()))
            return "Diagnostic archive content mismatch";
    }

    // All the original's bytes have matched by now, so one more byte from the entry would mean
    // that it unpacks to more than the log.
    return readUpTo (*packed, 1).empty() ? "" : "Diagnostic archive has extra data";
}

} // namespace

juce::File SessionStore::newSessionFile() const
{
    // Uuid::toString gives 32 lower-case hexadecimal digits without dashes, which is the form
    // isSessionFile asks for.
    return folder.getChildFile (namePrefix + juce::Uuid().toString() + ".jsonl");
}

bool SessionStore::isSessionFile (const juce::File& file) const
{
    // The whole name must match: "session-<id> (keep).zip" is the user's own copy, not ours to prune.
    const auto name = file.getFileNameWithoutExtension();

    return name.startsWith (namePrefix) && isLowerCaseHex (name.fromFirstOccurrenceOf ("-", false, false), nameDigits)
           && file.hasFileExtension ("jsonl;zip") && file.getParentDirectory() == folder && ! folder.isSymbolicLink()
           && ! file.isSymbolicLink();
}

juce::File SessionStore::storedFile (const juce::File& file)
{
    // Only a missing .jsonl is redirected, so a path taken before compression still finds its
    // session. The returned ZIP need not exist either.
    return file.exists() || ! file.hasFileExtension ("jsonl") ? file : file.withFileExtension ("zip");
}

juce::Array<juce::File> SessionStore::sessions() const
{
    // Each time is read once: the open session's changes while we sort.
    std::vector<std::pair<juce::Time, juce::File>> dated;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String (namePrefix) + "*"))
        if (isSessionFile (file))
            dated.emplace_back (file.getLastModificationTime(), file);

    std::ranges::sort (dated, [] (const auto& a, const auto& b) { return a.first > b.first; });

    juce::Array<juce::File> files;

    for (const auto& entry : dated)
        files.add (entry.second);

    return files;
}

SessionInfo SessionStore::describeSession (const juce::File& file)
{
    const auto stored = storedFile (file);
    return stored.hasFileExtension ("zip") ? describeArchive (stored) : describeLines (stored);
}

juce::String SessionStore::compressSession (const juce::File& jsonl) const
{
    // An existing ZIP is not overwritten. The link is tested separately because one with a missing
    // target does not count as existing.
    const auto zip = jsonl.withFileExtension ("zip");

    if (! isSessionFile (jsonl) || ! jsonl.hasFileExtension ("jsonl") || ! jsonl.existsAsFile()
        || jsonl.getSize() > maxFileBytes || zip.exists() || zip.isSymbolicLink())
        return "Invalid diagnostic compression source or destination";

    // Created beside the target, so the later move stays on one volume. Its destructor deletes
    // what is left after an early return.
    const juce::TemporaryFile temporary (zip);

    if (auto error = writeArchive (jsonl, temporary.getFile()); error.isNotEmpty())
        return error;

    if (auto error = compareWithArchive (jsonl, temporary.getFile(), maxFileBytes); error.isNotEmpty())
        return error;

    if (! platform::moveOver (temporary.getFile(), zip))
        return "Cannot save compressed diagnostic file";

    // Without the old time, a session compressed today would sort as the newest and start its two
    // weeks again.
    zip.setLastModificationTime (jsonl.getLastModificationTime());
    return jsonl.deleteFile() ? "" : "Cannot remove uncompressed diagnostic file";
}

void SessionStore::pruneSessions (const juce::File& keep) const
{
    const auto files = sessions();
    const auto oldestKept = juce::Time::getCurrentTime() - juce::RelativeTime::days (maxAgeDays);
    juce::int64 totalBytes = 0;

    for (const auto& file : files)
        totalBytes += file.getSize();

    // The list is newest first, so walking backwards meets the oldest first. With three files of
    // 500 MiB, the 1500 MiB exceed the limit; deleting the oldest leaves 1000 MiB and the other
    // two stay, unless they are too old.
    for (auto index = files.size(); --index >= 0;)
    {
        const auto file = files[index];
        const auto bytes = file.getSize();
        const bool due = totalBytes > maxFolderBytes || file.getLastModificationTime() < oldestKept;

        // The total falls only after a real deletion. `keep` is spared but still counts towards
        // it.
        if (due && file != keep && file.deleteFile())
            totalBytes -= bytes;
    }
}

void SessionStore::remove (const juce::File& file) const
{
    // Both names are tested, as the ZIP that stands in for the log could itself be a link.
    if (const auto stored = storedFile (file); isSessionFile (file) && isSessionFile (stored))
        stored.deleteFile();
}

} // namespace corvane
