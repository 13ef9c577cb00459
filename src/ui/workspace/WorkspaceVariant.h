#pragma once

#include "ui/workspace/WorkspaceNode.h"

namespace corvane
{
/** The workspace for one class of window sizes: the panel tree, what is visible, and the view flags. */
struct WorkspaceVariant
{
    WorkspaceNode root {};
    PanelSet visible = PanelSet::filledWith (true);

    bool keyboardExpanded = true; ///< When false the keyboard shrinks to its header, or is hidden in a studio.
    bool mixerVisible = true;     ///< When false all four strips are hidden.
    bool compactMixer = false;
    bool voiceTuner = false;
    bool instrumentTuner = false;
    bool metronomeAutoHeight = true; ///< The metronome is as high as its content, whatever its split's ratio.
    bool studio = false;             ///< Built by `studioVariant`.
    bool airCompact = false;         ///< The compact variant of a small-laptop preset.
    bool windowsStudio = false;      ///< A compact studio at every size, whose strips float in a small window.

    /** Either kind of studio that stacks the strips in low rows and floats the metronome. */
    bool isCompactStudio() const noexcept { return airCompact || windowsStudio; }

    /** Whether a strip has its tuner inside. A studio shows the voice tuner with the people, if it shows them. */
    bool stripHoldsTuner (WorkspacePanel strip, bool peopleShown) const noexcept;

    /** The flags agree, and the tree is well-formed and holds every panel exactly once. */
    bool isValid() const;

    /** Whether this is a studio with a visible inspector of fixed width at the right of a split. */
    bool inspectorDockedRight() const;

    bool operator== (const WorkspaceVariant&) const = default;
};

WorkspaceVariant defaultVariant (bool wide);
WorkspaceVariant studioVariant (bool wide, bool airCompact, bool windowsStudio);

inline constexpr int numWorkspacePresets = 6;

/** The name of a factory preset; empty for a number that names none. */
juce::String presetName (int preset);

/** One variant of a factory preset, which must exist. */
WorkspaceVariant presetVariant (int preset, bool wide);

/** Whether a window of this size shows a profile's wide variant. The flags are those of its compact variant. */
bool useWideVariant (int width, int height, bool studio, bool compactStudio);

bool isUltraWide (int width, int height);
} // namespace corvane
