#pragma once

#include "core/Text.h"

namespace corvane
{

/** A name for somebody who has given none: "Музыкант" and a random number of four digits. */
inline juce::String generateDisplayName()
{
    return utf8 ("Музыкант ") + juce::String (juce::Random().nextInt ({ 1000, 10000 }));
}

} // namespace corvane
