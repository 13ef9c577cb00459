#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace corvane::platform
{

/** Gives the file these contents all at once, creating its folder if need be. Whatever fails, even the power,
    it is left either wholly old or wholly new. Only this user may read the new file. False when it is still the old. */
bool replaceFile (const juce::File& target, std::string_view contents);

/** The same for contents already written to `finished`, a file in the target's folder, which is gone on success. */
bool moveOver (const juce::File& finished, const juce::File& target);

} // namespace corvane::platform
