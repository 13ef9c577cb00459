/*
 * Decodes an avatar's picture on its first request, shrinks it and keeps it by table row, so that
 * later requests only hand out the stored image.
 */
#include "ui/avatars/AvatarImage.h"

#include "core/AvatarTable.h"
#include "ui/EmbeddedResources.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr double maxSidePixels = 640.0;

/** One slot for each row of the table. */
struct AvatarCache : juce::DeletedAtShutdown
{
    ~AvatarCache() override { clearSingletonInstance(); }

    std::array<juce::Image, AvatarTable.size()> images;

    JUCE_DECLARE_SINGLETON (AvatarCache, false)
};

JUCE_IMPLEMENT_SINGLETON (AvatarCache)

juce::Image loadScaled (const AvatarRow& row)
{
    const auto full = loadEmbeddedImage (row.imageFile);

    if (full.isNull())
        return {};

    // The cap of 1.0 keeps small pictures from being enlarged: 1280 x 960 gives 0.5 and so 640 x
    // 480, while 300 x 200 keeps its size.
    const double scale = std::min (maxSidePixels / std::max (full.getWidth(), full.getHeight()), 1.0);
    return full.rescaled ((int) std::lrint (full.getWidth() * scale), (int) std::lrint (full.getHeight() * scale),
                          juce::Graphics::highResamplingQuality);
}
} // namespace

juce::Image avatarImage (const juce::String& avatarId)
{
    auto& cache = AvatarCache::getInstance()->images;
    const auto row = (std::size_t) avatarIndex (avatarId.toRawUTF8());

    // Row 0 is the entry for no avatar and is not loaded. A picture that failed to load stays
    // null, so the next request tries again.
    if (row != 0 && cache[row].isNull())
        cache[row] = loadScaled (AvatarTable[row]);

    return cache[row];
}
} // namespace corvane
