#pragma once

#include <juce_core/juce_core.h>

namespace corvane::platform
{

/** Makes the current user's desktop open "corvane:" links by starting `executable` with the link as its only
    argument. The user's other associations are kept. False when that could not be stored. */
bool registerLinkScheme (const juce::File& executable);

} // namespace corvane::platform
