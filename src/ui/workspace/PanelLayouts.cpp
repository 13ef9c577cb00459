/*
 * Computes the slots of a channel strip and of the metronome panel from a width and a few mode
 * flags, without touching any component. The two entry points at the end pick a layout by mode and
 * width, and each layout cuts its rows up with `Row` or fixed coordinates. The returned `height`
 * follows from the rows used, so callers can size a panel before placing its controls. Nothing is
 * kept between calls.
 */
#include "ui/workspace/PanelLayouts.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr int margin = 6; // Also the gap between neighbours.

/** Hands out the slots of one row from its two ends. */
class Row
{
public:
    // A width below two margins gives an empty rectangle, and the slots taken from it are then
    // empty too.
    Row (int panelWidth, int y, int height) : rest (margin, y, panelWidth - 2 * margin, height) {}

    WorkspaceRect left (int width)
    {
        // The gap goes with the slot, so neighbours need no offsets of their own. In a row 300
        // wide, `left (100)` covers 6 to 106 and the next slot starts at 112.
        const auto slot = rest.removeFromLeft (width);
        rest.removeFromLeft (margin);
        return slot;
    }

    WorkspaceRect right (int width)
    {
        const auto slot = rest.removeFromRight (width);
        rest.removeFromRight (margin);
        return slot;
    }

    WorkspaceRect remainder() const { return rest; }

private:
    WorkspaceRect rest;
};

//==============================================================================
constexpr int minStripWidth = 224;

StripLayout layoutStripRow (int width, bool headphones)
{
    // Keeps `right` at or beyond the left margin, so the toggle's width cannot turn negative in a
    // very narrow panel.
    const int right = std::max (width - 4, margin);
    const int toggleWidth = std::min (right - margin, headphones ? 96 : 26);
    // The 10 is the left margin plus a gap of 4. At width 180 with headphones the gain covers 6 to
    // 76 and the toggle 80 to 176.
    const int gainWidth = std::max (right - toggleWidth - 10, 0);

    StripLayout strip;
    strip.gain = { margin, 0, gainWidth, 20 };
    strip.meter = { margin, 22, gainWidth, 3 };
    (headphones ? strip.monitor : strip.mute) = { right - toggleWidth, 0, toggleWidth, 26 };
    strip.height = 26;
    return strip;
}

// Has no `info`, `detail` or `plugins` slot; those stay empty. The tuner, when wanted, goes below
// the 92 pixels of the plain strip.
StripLayout layoutStudioStrip (int width, bool headphones, bool tuner)
{
    const auto line = [width] (int y, int height) { return Row (width, y, height).remainder(); };

    StripLayout strip;
    strip.title = line (2, 18);
    strip.meter = line (24, 7);
    strip.gain = line (33, 24);

    Row buttons (width, 61, 28);
    (headphones ? strip.monitor : strip.mute) = buttons.right (104);
    strip.processing = buttons.remainder();

    strip.tuner = tuner ? line (94, 58) : WorkspaceRect();
    strip.height = tuner ? 154 : 92;
    return strip;
}

// Serves the full and the compact mixer with the same order of rows but different offsets. Moving
// a row means moving those below it and the final height as well.
StripLayout layoutStandardStrip (int width, bool full, bool headphones, bool tuner)
{
    const auto line = [width] (int y, int height) { return Row (width, y, height).remainder(); };

    StripLayout strip;
    strip.title = line (2, 20);
    strip.meter = line (full ? 30 : 26, 9);
    strip.gain = line (full ? 44 : 38, 26);
    strip.info = full ? line (76, 20) : line (66, 14);
    strip.detail = full ? line (96, 20) : line (80, 14);

    // The full strip has a row of its own for the monitor or the plugins. In the compact one the
    // monitor shares the bottom row and `plugins` stays empty.
    if (full)
        (headphones ? strip.monitor : strip.plugins) = line (122, 26);

    auto buttons = line (full ? 156 : 96, 28);

    if (! headphones)
    {
        strip.mute = buttons.removeFromRight (104);
        buttons.removeFromRight (4);
    }
    else if (! full)
    {
        strip.monitor = buttons.removeFromLeft (116);
        buttons.removeFromLeft (4);
    }

    strip.processing = buttons;
    strip.height = full ? 190 : 128;

    if (tuner)
    {
        // Uses the height before it grows: a full strip puts the tuner at 192 to 256 and ends at
        // 258.
        strip.tuner = line (strip.height + 2, 64);
        strip.height += 68;
    }

    return strip;
}

//==============================================================================
constexpr int metronomeRowHeight = 30;

// Rows follow each other without a gap, the first one at 4, so row 2 covers 64 to 94.
Row metronomeRow (int width, int index)
{
    return { width, 4 + index * metronomeRowHeight, metronomeRowHeight };
}

void placeStatusLabels (MetronomeLayout& layout, WorkspaceRect both)
{
    // An odd height gives the spare pixel to `detail`, as the half is rounded down.
    layout.info = both.removeFromTop (both.getHeight() / 2);
    layout.detail = both;
}

MetronomeLayout layoutStudioMetronome (int width)
{
    MetronomeLayout layout;
    // The fixed slots with their gaps and margins take 1042 pixels, which leaves 78 for the status
    // at 1120, the narrowest width this is called with.
    Row row (width, 4, 32);
    layout.start = row.left (146);
    layout.tempo = row.left (108);
    layout.meter = row.left (58);
    layout.pulse = row.left (122);
    layout.apply = row.left (96);
    layout.beats = row.left (82);
    layout.clickMode = row.left (142);
    layout.autoGain = row.right (108);
    layout.clickGain = row.right (114);

    // The labels take 162 pixels with their gap. At 1480 the status still keeps 276 of its 438.
    if (width >= 1480)
        placeStatusLabels (layout, row.right (156));

    layout.status = row.remainder();
    layout.height = 40;
    return layout;
}

MetronomeLayout layoutWideMetronome (int width)
{
    MetronomeLayout layout;
    auto row = metronomeRow (width, 0);
    layout.start = row.left (170);
    layout.tempo = row.left (150);
    layout.meter = row.left (70);
    layout.pulse = row.left (154);
    layout.apply = row.left (106);

    // From 1800 everything fits in one row and the status keeps 136 pixels there. Below that the
    // beats fill up the first row and the rest moves to a second, which raises the height from 38
    // to 68.
    if (width >= 1800)
    {
        layout.beats = row.left (154);
    }
    else
    {
        layout.beats = row.remainder();
        row = metronomeRow (width, 1);
    }

    layout.clickMode = row.left (234);
    layout.autoGain = row.right (126);
    layout.clickGain = row.right (154);
    layout.clickCaption = row.right (96);
    placeStatusLabels (layout, row.right (172));
    layout.status = row.remainder();
    layout.height = layout.status.getBottom() + 4;
    return layout;
}

// Needs a width of at least 320, which the caller ensures. Three rows do from 700 up; below that
// the start and tempo get a row to themselves, and the status labels and the status go under the
// gain row.
MetronomeLayout layoutNarrowMetronome (int width)
{
    const bool tiny = width < 700;

    MetronomeLayout layout;
    auto row = metronomeRow (width, 0);
    layout.start = row.left (148);
    layout.tempo = row.left (142);

    if (tiny)
        row = metronomeRow (width, 1);

    layout.meter = row.left (62);
    layout.pulse = row.left (142);
    layout.apply = row.left (84);

    auto modeRow = metronomeRow (width, tiny ? 2 : 1);
    // The 102 are both margins, one gap and 84 pixels for the beats. At 320 the click mode gets
    // 218, and the beats get exactly those 84.
    layout.clickMode = modeRow.left (std::min (width - 102, 234));
    // In the tiny layout the beats follow the click mode. Otherwise they end the first row and
    // leave the rest of the mode row to the status.
    layout.beats = (tiny ? modeRow : row).remainder();

    auto gainRow = metronomeRow (width, tiny ? 3 : 2);
    layout.clickCaption = gainRow.left (64);
    layout.autoGain = gainRow.right (104);

    const int bottom = layout.autoGain.getBottom();
    placeStatusLabels (layout, tiny ? Row (width, bottom, 32).remainder() : gainRow.right (172));
    // Taken after the labels, because the gain gets whatever the row has left.
    layout.clickGain = gainRow.remainder();
    layout.status = (tiny ? Row (width, bottom + 32, 24) : modeRow).remainder();
    // The lowest slot differs: the gain row ends at 94 and gives 98, while the tiny layout's
    // status ends at 180 and gives 184.
    layout.height = std::max (bottom, layout.status.getBottom()) + 4;
    return layout;
}
} // namespace

StripLayout layoutChannelStrip (int width, bool compactMixer, bool headphones, bool tuner, bool studio,
                                bool compactStudio)
{
    if (compactStudio)
        return layoutStripRow (width, headphones);

    // A narrower panel gets slots that reach past its edge, and its host has to scroll. The
    // compact studio row above adapts to the real width instead.
    width = std::max (width, minStripWidth);

    return studio && compactMixer ? layoutStudioStrip (width, headphones, tuner)
                                  : layoutStandardStrip (width, ! compactMixer, headphones, tuner);
}

MetronomeLayout layoutMetronomePanel (int width, bool studio)
{
    // A studio narrower than this uses the ordinary layouts: the wide one down to 1000, then the
    // narrow one.
    if (studio && width >= 1120)
        return layoutStudioMetronome (width);

    return width >= 1000 ? layoutWideMetronome (width) : layoutNarrowMetronome (std::max (width, 320));
}
} // namespace corvane
