#pragma once

#include "ui/workspace/WorkspaceGeometry.h"
#include "ui/workspace/WorkspaceVariant.h"

#include <vector>

namespace corvane
{
/** A named workspace. Compact and wide windows each have their own variant, edited independently. */
struct WorkspaceProfile
{
    juce::String name;
    WorkspaceVariant compact, wide;

    bool operator== (const WorkspaceProfile&) const = default;
};

/** The user's profiles and the selected one. A plain value.

    Edits apply to the selected profile and are all-or-nothing: one that returns false has changed nothing. */
class WorkspaceLayout
{
public:
    static constexpr std::size_t maxProfiles = 12;
    static constexpr int maxNameLength = 32;

    /** One profile, with the standard trees. */
    WorkspaceLayout();

    std::vector<WorkspaceProfile> profiles; ///< Never empty.
    int selected = 0;                       ///< Whoever writes this or `profiles` keeps it in range.

    /** A variant of the selected profile. */
    WorkspaceVariant& variant (bool wide);
    const WorkspaceVariant& variant (bool wide) const;

    /** Makes a panel visible and brings its tab to the front. */
    void activate (bool wide, WorkspacePanel);

    /** Docks a panel beside another, or joins them as tabs, and activates both. */
    bool move (bool wide, WorkspacePanel panel, WorkspacePanel target, WorkspaceZone);

    /** Gives the split at the end of a path of child indexes a ratio, which replaces any fixed extent. */
    bool setRatio (bool wide, const std::vector<int>& path, double ratio);

    /** Goes back to the built-in variant of the same kind. */
    void resetVariant (bool wide);

    /** Copies the selected profile and selects the copy. The name is trimmed and must be new, short and one line. */
    bool saveAs (const juce::String& name);

    /** Adds a factory preset as a profile, numbering its name when that is taken, and selects it. */
    bool addPreset (int preset);

    /** The stored form: one line of JSON. */
    juce::String toJson() const;

    /** Replaces everything by a stored form. Any fault anywhere in the text refuses all of it. */
    bool parse (const juce::String& json);

    /** Turns a variant into rectangles. Panels that are not `allowed` are left out. With `stripOverlay` the strips
        of a `windowsStudio` variant leave the tree for a floating column, which shows them while `overlayOpen`. */
    static WorkspaceGeometry arrange (const WorkspaceVariant&, WorkspaceRect area, PanelSet allowed, bool editing,
                                      bool stripOverlay, bool overlayOpen);

    bool operator== (const WorkspaceLayout&) const = default;

private:
    bool append (WorkspaceProfile);
    bool hasProfile (const juce::String& name) const;
};
} // namespace corvane
