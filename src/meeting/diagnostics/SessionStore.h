#pragma once

#include "meeting/diagnostics/DiagnosticLog.h"

namespace corvane
{

/** The log folder: which files in it are ours, what they say, and when they go.
    It keeps no state beyond the folder itself and touches no file that the log did not name. */
struct SessionStore
{
    juce::File folder;
    juce::int64 maxFileBytes = 0;

    /** A fresh name for an open session. */
    juce::File newSessionFile() const;

    /** True for "session-<32 hexadecimal digits>.jsonl" or ".zip" directly in the folder, whether it exists
        or not. A link never is, so nothing can be deleted or exported through one. */
    bool isSessionFile (const juce::File&) const;

    /** The file itself, or the ZIP that has replaced it meanwhile. */
    static juce::File storedFile (const juce::File&);

    /** Newest first. */
    juce::Array<juce::File> sessions() const;

    static DiagnosticLog::SessionInfo describeSession (const juce::File&);

    /** Replaces a finished session by its ZIP, once that has been read back and compared.
        Returns the error, or nothing; after an error the session's file is still there. */
    juce::String compressSession (const juce::File& jsonl) const;

    /** Deletes sessions older than two weeks, and the oldest while all together exceed 1 GiB. */
    void pruneSessions (const juce::File& keep) const;

    void remove (const juce::File&) const;
};

} // namespace corvane
