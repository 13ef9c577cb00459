#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

/** One run of a target; each file in targets/ defines it. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace corvane::fuzz
{

inline std::string_view asText (const std::uint8_t* data, std::size_t size)
{
    return { reinterpret_cast<const char*> (data), size };
}

std::vector<std::string_view> split (std::string_view text, char separator);

/** Makes a finding of a broken promise. */
void require (bool promise, const char* what);

/** Call it before the first thread starts: whatever an input names, nothing leaves this machine. */
void requirePrivateNetwork();

} // namespace corvane::fuzz
