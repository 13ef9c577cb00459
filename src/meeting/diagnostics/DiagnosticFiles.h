#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*  What session files, their ZIPs and export packages have in common. */

namespace corvane
{

/** The entry of either kind of package that holds the records. */
constexpr auto recordsEntryName = "meeting.jsonl";

/** The entry of a stored session that describes it. */
constexpr auto infoEntryName = "info.json";

/** Null when the file cannot be opened. */
std::unique_ptr<juce::FileOutputStream> openForWriting (const juce::File&);

/** True when all that was ever written to the stream is on the disk. */
bool flushCompletely (juce::FileOutputStream&);

/** Adds a deflated entry whose date gives nothing away. */
void addPackageEntry (juce::ZipFile::Builder&, const juce::String& name, std::unique_ptr<juce::InputStream> content);
void addPackageEntry (juce::ZipFile::Builder&, const juce::String& name, const juce::String& text);

/** Null when there is no such entry. The stream must not outlive the archive. */
std::unique_ptr<juce::InputStream> openPackageEntry (juce::ZipFile&, const juce::String& name);

/** True when the archive has just the two entries of a stored session, and their sizes are believable. */
bool verifyArchive (const juce::ZipFile&, juce::int64 maxJsonlBytes);

} // namespace corvane
