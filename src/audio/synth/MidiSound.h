#pragma once

#include <cstdint>

namespace corvane
{

/** What plays the keys. Stored in the settings file; any other value is silent. */
enum class MidiSound : std::int32_t
{
    piano = 0,
    sine = 1,
    plugin = 2,
    organ = 3
};

} // namespace corvane
