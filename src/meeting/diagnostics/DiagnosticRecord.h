#pragma once

#include "meeting/diagnostics/DiagnosticLog.h"

#include <string_view>

/*  One line of a session file: {"schema", "type", "sequence", "tUs", "fields"} and a line feed. */

namespace corvane
{

constexpr int diagnosticSchema = 1;
constexpr std::size_t maxRecordBytes = 16384;

/** The "type" of a record; an unknown event is "overflow". */
juce::String recordTypeName (DiagnosticLog::Event);

/** On one line, with the blanks after colons and commas that the file format has. */
juce::String toStoredJson (const juce::var&);

/** One member to a line. */
juce::String toReadableJson (const juce::var&);

/** The whole line, line feed included. */
juce::String formatRecord (const juce::String& type, juce::int64 sequence, juce::int64 tUs, const juce::var& fields);

/** Reads one JSON object from a stored file, which may hold anything; void when it is none. */
juce::var parseStoredObject (std::string_view bytes);

/** True when the object says that it follows our schema. */
bool hasKnownSchema (const juce::var& object);

/** True for a JSON integer that is not negative. */
bool isDuration (const juce::var&);

/** True when a parsed line has our schema, a known type and a time. */
bool isValidRecord (const juce::var&);

/** True for the record that ends a file which reached its size limit. */
bool isLimitRecord (const juce::var&);

} // namespace corvane
