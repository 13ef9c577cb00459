/*
 * Formats records as lines of JSON and judges lines that are read back. The log and the writer's
 * limit record go through formatRecord(), and the export through both directions, so one
 * definition of the format serves all.
 */
#include "meeting/diagnostics/DiagnosticRecord.h"

#include "core/Json.h"

#include <algorithm>
#include <array>

namespace corvane
{
namespace
{

constexpr int maxStoredDepth = 4, maxDecimalPlaces = 15;

// The order must follow the values of DiagnosticLog::Event, which serve as index. The last name
// doubles as the fallback.
constexpr std::array typeNames { "begin", "metrics", "connection", "http", "device", "marker", "end", "overflow" };

} // namespace

juce::String recordTypeName (DiagnosticLog::Event type)
{
    // An event of 9 is cut to index 7, "overflow". A negative one becomes huge as std::size_t and
    // ends there too.
    return typeNames[std::min ((std::size_t) type, typeNames.size() - 1)];
}

juce::String toStoredJson (const juce::var& value)
{
    return toSpacedJson (value, maxDecimalPlaces);
}

juce::String toReadableJson (const juce::var& value)
{
    return toIndentedJson (value, "\n", maxDecimalPlaces);
}

juce::String formatRecord (const juce::String& type, juce::int64 sequence, juce::int64 tUs, const juce::var& fields)
{
    const auto record = makeJsonObject ({ { "schema", diagnosticSchema },
                                          { "type", type },
                                          { "sequence", sequence },
                                          { "tUs", tUs },
                                          { "fields", fields } });
    return toStoredJson (record) + "\n";
}

juce::var parseStoredObject (std::string_view bytes)
{
    juce::var object;
    parseJsonBytes (bytes, object, maxStoredDepth);
    return object;
}

bool hasKnownSchema (const juce::var& object)
{
    // Indexing a void var gives void, so a line that did not parse fails here without a check of
    // its own.
    return object["schema"].isInt() && (int) object["schema"] == diagnosticSchema;
}

bool isDuration (const juce::var& value)
{
    // Both widths are needed: after some 36 minutes a time in microseconds no longer fits 32 bits.
    return (value.isInt() || value.isInt64()) && (juce::int64) value >= 0;
}

bool isValidRecord (const juce::var& record)
{
    const auto type = record["type"].toString();

    return hasKnownSchema (record) && isDuration (record["tUs"])
           && std::ranges::any_of (typeNames, [&] (const char* name) { return type == name; });
}

bool isLimitRecord (const juce::var& record)
{
    return record["fields"]["reason"].toString() == "limit";
}

} // namespace corvane
