/*
 * Parses a request's JSON under limits on size, depth and number of tokens, then hands out its
 * members by name. The accessors check presence, type and range as they read, and a failed check
 * throws a Refusal: tooLarge for an oversized text, otherwise badRequest. A signal's payload is
 * copied member by member into a new object.
 */
#include "server/RequestBody.h"

#include "server/Refusal.h"

#include <algorithm>
#include <limits>

namespace corvane::server
{
namespace
{
using nlohmann::json;

constexpr int maxDepth = 8;

// A real request has about thirty. The time that the parser takes grows with the square of their number.
constexpr int maxTokens = 512;

// The limits that clients apply to what they receive.
constexpr size_t maxSdpLength = 65536;
constexpr size_t maxCandidateLength = 4096;
constexpr size_t maxMidLength = 64;
constexpr int64_t maxMediaIndex = 16;

void requireWellFormed (bool condition)
{
    refuseUnless (condition, Status::badRequest, "malformed request");
}

const json& memberOf (const json& object, const char* name)
{
    // The const operator[] is undefined for a missing key, so this check has to come first.
    requireWellFormed (object.is_object() && object.contains (name));
    return object[name];
}

const std::string& textOf (const json& object, const char* name)
{
    const auto& value = memberOf (object, name);
    requireWellFormed (value.is_string());
    return value.get_ref<const std::string&>();
}

int64_t countOf (const json& object, const char* name, int64_t largest)
{
    const auto& value = memberOf (object, name);
    // The parser stores only integers without a minus sign as unsigned, so -1 and 1.0 fail.
    // Comparing as uint64_t refuses 2^63 before the conversion could make it negative.
    requireWellFormed (value.is_number_unsigned() && value.get<uint64_t>() <= (uint64_t) largest);
    return value.get<int64_t>();
}

const std::string& plainTextOf (const json& object, const char* name, size_t maxLength)
{
    const auto isPlain = [] (char c) { return (c >= ' ' && c <= '~') || c == '\r' || c == '\n' || c == '\t'; };
    const auto& text = textOf (object, name);
    requireWellFormed (text.size() <= maxLength && std::ranges::all_of (text, isPlain));
    return text;
}
} // namespace

RequestBody::RequestBody (std::string_view text)
{
    refuseUnless (text.size() <= maxBytes, Status::tooLarge, "request too large");

    int tokens = 0;

    const auto limitStructure = [&tokens] (int depth, json::parse_event_t, json&)
    {
        // Each bracket, key and value counts as one token: {"after":5} makes four. Throwing here
        // stops the parse at the token that goes over.
        requireWellFormed (depth <= maxDepth && ++tokens <= maxTokens);
        return true;
    };

    // With false, a syntax error gives a discarded value instead of an exception, and the object
    // check refuses it.
    object = json::parse (text, limitStructure, false);
    requireWellFormed (object.is_object());
}

const std::string& RequestBody::text (const char* name) const
{
    return textOf (object, name);
}

int64_t RequestBody::count (const char* name) const
{
    return countOf (object, name, std::numeric_limits<int64_t>::max());
}

json RequestBody::signalPayload() const
{
    const auto& data = memberOf (object, "data");
    const auto& type = textOf (data, "type");

    // Only sdp is read here; extra members of data are ignored, not refused.
    if (type == "offer" || type == "answer")
        return { { "type", type }, { "sdp", plainTextOf (data, "sdp", maxSdpLength) } };

    requireWellFormed (type == "candidate");

    return { { "type", type },
             { "candidate", plainTextOf (data, "candidate", maxCandidateLength) },
             { "mid", plainTextOf (data, "mid", maxMidLength) },
             { "mline", countOf (data, "mline", maxMediaIndex) } };
}
} // namespace corvane::server
