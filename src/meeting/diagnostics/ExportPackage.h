#pragma once

#include "meeting/diagnostics/SessionStore.h"

namespace corvane
{

/** Writes the ZIP that a user sends for support: the session's valid records, filtered once more and
    renumbered, with a manifest and a short summary. A damaged session gives what can still be read.

    Returns the error in English, or nothing. After an error the destination is as it was.
*/
juce::String writeExportPackage (const SessionStore&, const juce::File& session, const juce::File& zipDestination);

} // namespace corvane
