/*
 * Opens, flushes, packs and checks the files that the writer and the export share, so that both
 * judge a complete write and a valid archive in the same way.
 */
#include "meeting/diagnostics/DiagnosticFiles.h"

#include "meeting/diagnostics/DiagnosticRecord.h"

namespace corvane
{
namespace
{

constexpr std::size_t writeBufferBytes = 32768;
constexpr int compressionLevel = 6;

} // namespace

std::unique_ptr<juce::FileOutputStream> openForWriting (const juce::File& file)
{
    // JUCE opens an existing file at its end instead of emptying it, so callers pass the name of a
    // new file.
    return file.createOutputStream (writeBufferBytes);
}

bool flushCompletely (juce::FileOutputStream& stream)
{
    stream.flush();

    // A disk that fills up takes part of a write, and the stream's status does not count that as an error.
    return stream.getStatus().wasOk() && stream.getFile().getSize() == stream.getPosition();
}

void addPackageEntry (juce::ZipFile::Builder& zip, const juce::String& name, std::unique_ptr<juce::InputStream> content)
{
    // The builder takes over the stream, hence release(). Months count from 0 here, so the date is
    // 1 January 1980.
    zip.addEntry (content.release(), compressionLevel, name, juce::Time (1980, 0, 1, 0, 0));
}

void addPackageEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::String& text)
{
    const auto bytes = text.getNumBytesAsUTF8();
    // The `true` makes the stream copy the bytes: the builder reads them in writeToStream(), when
    // `text` may be gone.
    addPackageEntry (zip, name, std::make_unique<juce::MemoryInputStream> (text.toRawUTF8(), bytes, true));
}

std::unique_ptr<juce::InputStream> openPackageEntry (juce::ZipFile& zip, const juce::String& name)
{
    return std::unique_ptr<juce::InputStream> (zip.createStreamForEntry (zip.getIndexOfFileName (name)));
}

bool verifyArchive (const juce::ZipFile& zip, juce::int64 maxJsonlBytes)
{
    const auto holds = [&] (const char* name, juce::int64 minBytes, juce::int64 maxBytes)
    {
        const auto* entry = zip.getEntry (name);
        return entry != nullptr && ! entry->isSymbolicLink && entry->uncompressedSize >= minBytes
               && entry->uncompressedSize <= maxBytes;
    };

    // Records may be empty, but the description needs at least one byte. The sizes are those the
    // archive claims.
    return zip.getNumEntries() == 2 && holds (recordsEntryName, 0, maxJsonlBytes)
           && holds (infoEntryName, 1, maxRecordBytes);
}

} // namespace corvane
