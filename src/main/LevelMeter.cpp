/*
 * Paints a meter in layers: the empty bar, up to three coloured zones, then the peak and clip
 * marks on top. All decibel values go through proportionOf, so zones and peak share one scale.
 */
#include "main/LevelMeter.h"

#include "ui/Palette.h"

namespace corvane
{
namespace
{
const juce::Colour overload { 0xffff626e };

constexpr float loudDb = -12.0f, overloadDb = -3.0f;
constexpr int peakMarkWidth = 2, clipMarkWidth = 4;

float proportionOf (float db)
{
    // With a floor of -60 dB, -12 gives 0.8 and -3 gives 0.95. Values beyond either end are
    // clamped.
    return std::clamp (1.0f - db / MeterState::floorDb, 0.0f, 1.0f);
}
} // namespace

void paintLevelMeter (juce::Graphics& g, juce::Rectangle<int> bounds, const MeterState& state)
{
    if (bounds.isEmpty())
        return;

    const auto bar = bounds.toFloat();
    g.setColour (Palette::border);
    g.fillRoundedRectangle (bar, 3.0f);

    const auto fillZone = [&] (float fromDb, float toDb, juce::Colour colour)
    {
        // At -6 dB the first zone is full, the second runs from 0.8 to 0.9, and the third ends
        // before it starts and is skipped.
        const auto start = proportionOf (fromDb), end = proportionOf (std::min (state.levelDb, toDb));

        if (end <= start)
            return;

        g.setColour (colour);
        g.fillRect (bar.getProportion (juce::Rectangle (start, 0.0f, end - start, 1.0f)));
    };

    fillZone (MeterState::floorDb, loudDb, Palette::accent);
    fillZone (loudDb, overloadDb, Palette::warning);
    fillZone (overloadDb, 0.0f, overload);

    auto marks = bounds.expanded (0, 1);

    if (const auto peak = proportionOf (state.peakDb); peak > 0.0f)
    {
        // Subtracting the mark's width keeps it inside the bar at 0 dB.
        const int offset = juce::roundToInt (float (bounds.getWidth() - peakMarkWidth) * peak);
        g.setColour (state.peakDb >= overloadDb ? overload : state.peakDb >= loudDb ? Palette::warning : Palette::text);
        g.fillRect (marks.withWidth (peakMarkWidth).translated (offset, 0));
    }

    if (state.clipHoldSeconds > 0.0f)
    {
        g.setColour (overload);
        g.fillRect (marks.removeFromRight (clipMarkWidth));
    }
}

} // namespace corvane
