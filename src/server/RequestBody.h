#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::server
{
/** The JSON object of one request. Whatever is missing or malformed is refused as a bad request. */
class RequestBody
{
public:
    /** Leaves room for the longest session description with every character escaped. */
    static constexpr size_t maxBytes = 160 * 1024;

    explicit RequestBody (std::string_view text);

    const std::string& text (const char* name) const;

    /** An integer that is not negative. */
    int64_t count (const char* name) const;

    /** A new offer, answer or candidate made from the checked members of "data". Nothing else that a sender wrote
        reaches the recipient, whose meeting would end over a poll reply that it cannot read. */
    nlohmann::json signalPayload() const;

private:
    nlohmann::json object;
};
} // namespace corvane::server
