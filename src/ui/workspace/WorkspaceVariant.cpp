/*
 * Builds the factory panel trees and decides which variant suits a window size. A preset goes
 * through `studioVariant`, which settles the flags, lets `studioBody` choose the strips and fixed
 * sizes from them, and adds the metronome on top; the preset's own flags are applied last. Each
 * tree holds all eight panels, even those hidden at first, because `isValid` demands it and
 * visibility is stored apart from the tree.
 */
#include "ui/workspace/WorkspaceVariant.h"

#include "core/Text.h"

#include <algorithm>

namespace corvane
{
namespace
{
using enum WorkspacePanel;

// Readable values for the `vertical` argument of the builders below.
constexpr bool stacked = true, sideBySide = false;

/** Lets the trees below name a panel wherever a node is wanted. */
struct Tree : WorkspaceNode
{
    // Both constructors are implicit on purpose, so calls can mix panels and subtrees. The type
    // adds no data, so turning it back into a plain node loses nothing.
    Tree (WorkspacePanel leaf) : WorkspaceNode (makePanelNode (leaf)) {}
    Tree (WorkspaceNode node) : WorkspaceNode (std::move (node)) {}
};

Tree split (bool vertical, double ratio, Tree first, Tree second)
{
    return makeSplitNode (vertical, ratio, std::move (first), std::move (second));
}

Tree dock (bool vertical, int pixels, Tree first, Tree second)
{
    return makeDockedSplit (vertical, pixels, std::move (first), std::move (second));
}

// Halves of halves: each strip gets 0.5 * 0.5, a quarter of the extent.
Tree equalStrips (bool vertical)
{
    return split (vertical, 0.5, split (vertical, 0.5, microphone, instrument),
                  split (vertical, 0.5, keys, headphones));
}

// Each `row` fixes its strip at 52 pixels and leaves the rest to what follows. Three fixed rows
// take 156 pixels and the headphones fill the remainder; with the inspector below, the headphones
// are a fourth fixed row and the inspector fills it.
Tree stripRows (bool aboveInspector)
{
    const auto row = [] (WorkspacePanel strip, Tree rest) { return dock (stacked, 52, strip, std::move (rest)); };
    return row (microphone, row (instrument, row (keys, aboveInspector ? row (headphones, inspector) : headphones)));
}

// Reads only the flags, which must be final by now. Negative docks fix the second child: the
// keyboard's height and the inspector's width. `wide` is tested before `rows`, since a Windows
// studio can be both.
Tree studioBody (bool wide, const WorkspaceVariant& flags)
{
    const bool rows = flags.isCompactStudio();
    const auto strips = rows ? stripRows (! wide) : equalStrips (wide);
    const int keyboardHeight = rows ? 94 : (wide ? 173 : 140);
    const auto stage = dock (stacked, -keyboardHeight, people, keyboard);

    if (wide)
        return dock (sideBySide, flags.windowsStudio ? 232 : 264, strips, dock (sideBySide, -326, stage, inspector));

    if (rows)
        return dock (sideBySide, 224, strips, stage);

    return dock (stacked, -130, dock (sideBySide, -298, stage, inspector), strips);
}

// Searches at any depth. A negative dock on a side-by-side split means the second child has the
// fixed width, so only that child is compared. A leaf has no children, which ends the recursion.
bool docksInspectorRight (const WorkspaceNode& node)
{
    if (node.kind == WorkspaceNode::Kind::split && ! node.vertical && node.dock < 0
        && node.children.back().isLeaf (inspector))
        return true;

    return std::ranges::any_of (node.children, docksInspectorRight);
}

struct Preset
{
    const char* name;
    bool airCompact = false;
    bool windowsStudio = false;
    bool keyboardExpanded = true;
    bool keysOnly = false;
};

constexpr std::array<Preset, numWorkspacePresets> presets { {
    { .name = "Air 13 · Вокал", .airCompact = true, .keyboardExpanded = false },
    { .name = "Air 13 · Сольфеджио", .airCompact = true },
    { .name = "Практика клавиш", .keysOnly = true },
    { .name = "Студия" },
    { .name = "Вокал", .windowsStudio = true, .keyboardExpanded = false },
    { .name = "Сольфеджио", .windowsStudio = true },
} };
} // namespace

bool WorkspaceVariant::stripHoldsTuner (WorkspacePanel strip, bool peopleShown) const noexcept
{
    if (strip == microphone)
        return voiceTuner && ! (studio && peopleShown);

    return strip == instrument && instrumentTuner;
}

bool WorkspaceVariant::isValid() const
{
    // Starts with no panel seen; the tree check fills it in. The comparison must stay last, as it
    // finds panels the tree lacks, while duplicates already fail inside `root.isValid`.
    PanelSet seen;
    return (studio || ! isCompactStudio()) && root.isValid (seen, 0) && seen == PanelSet::filledWith (true);
}

bool WorkspaceVariant::inspectorDockedRight() const
{
    return studio && visible[inspector] && docksInspectorRight (root);
}

WorkspaceVariant defaultVariant (bool wide)
{
    if (wide)
    {
        const auto stage = split (stacked, 0.13, metronome, split (stacked, 0.68, people, keyboard));
        return { .root = split (sideBySide, 0.13, equalStrips (stacked), split (sideBySide, 0.84, stage, inspector)) };
    }

    const auto stage = split (sideBySide, 0.72, split (sideBySide, 0.42, people, keyboard), inspector);
    return { .root = split (stacked, 0.18, metronome, split (stacked, 0.58, stage, equalStrips (sideBySide))) };
}

WorkspaceVariant studioVariant (bool wide, bool airCompact, bool windowsStudio)
{
    // The compact laptop flag survives only in the narrow variant and without the Windows flag, so
    // the two are never both set here.
    WorkspaceVariant variant { .compactMixer = true,
                               .voiceTuner = true,
                               .studio = true,
                               .airCompact = airCompact && ! wide && ! windowsStudio,
                               .windowsStudio = windowsStudio };

    variant.root = split (stacked, 0.16, metronome, studioBody (wide, variant));
    // A compact studio starts with its metronome hidden, though the leaf stays in the tree.
    variant.visible[metronome] = ! variant.isCompactStudio();
    return variant;
}

juce::String presetName (int preset)
{
    return juce::isPositiveAndBelow (preset, numWorkspacePresets) ? utf8 (presets[(std::size_t) preset].name)
                                                                  : juce::String();
}

WorkspaceVariant presetVariant (int number, bool wide)
{
    // `at` throws for a number outside the table; a negative one becomes a huge index and throws
    // too.
    const auto& preset = presets.at ((std::size_t) number);
    // The wide variant of an Air preset comes back without `airCompact`, so the test below hides
    // its instrument, while the narrow one keeps it.
    auto variant = studioVariant (wide, preset.airCompact, preset.windowsStudio);
    variant.keyboardExpanded = preset.keyboardExpanded;

    // These are for singers: the instrument is shown only where it costs no more than a low row.
    if (preset.airCompact)
        variant.visible[instrument] = variant.isCompactStudio();

    if (preset.keysOnly)
        variant.visible[people] = variant.visible[microphone] = variant.visible[instrument] = false;

    return variant;
}

// The compact test comes first because a compact studio is also a studio. At 1500 by 800 a plain
// studio is wide, while a compact studio and an ordinary profile are not.
bool useWideVariant (int width, int height, bool studio, bool compactStudio)
{
    if (compactStudio)
        return width >= 1760 && height >= 900;

    return studio ? width >= 1400 && height >= 790 : width >= 1800 && height >= 1000;
}

// The ratio matters beyond the minimum sizes: 2700 by 1200 passes, as 2.15 * 1200 is 2580, but
// 2700 by 1300 would need a width of 2795.
bool isUltraWide (int width, int height)
{
    return width >= 2700 && height >= 1100 && width >= 2.15 * height;
}
} // namespace corvane
