#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace corvane::fuzz
{

/** A genuine session description after the few changes that the input chooses. It mostly still parses. */
std::string forgeDescription (const std::string& genuine, FuzzedDataProvider&);

/** The same for a candidate line. */
std::string forgeCandidate (const std::string& genuine, FuzzedDataProvider&);

} // namespace corvane::fuzz
