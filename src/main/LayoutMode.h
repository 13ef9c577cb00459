#pragma once

#include "ui/workspace/WorkspaceLayout.h"

namespace corvane
{

/** Left and right of everything in the main window. */
inline constexpr int windowMargin = 12;

/** How the main window is dressed, which follows from the selected profile, the window's size and whether the
    layout is being edited. Everything that lays out or shows controls asks this value. */
struct LayoutMode
{
    /** Whether a window of this size shows the selected profile's wide variant. */
    static bool wantsWideVariant (const WorkspaceLayout&, int width, int height);

    /** `wide` names the variant that is shown. */
    LayoutMode (const WorkspaceLayout&, bool wide, bool editing, int width, int height);

    /** The profile is a studio, at every size; otherwise the window has the classic three-row header. */
    bool isStudio;

    /** One header row, one status row and low strips. Editing suspends it, to make room for the editing controls. */
    bool isCompactStudioActive;

    /** The kind of compact studio that stays compact at every size. */
    bool isWindowsStudioActive;

    /** That kind of profile in an ultra-wide window. */
    bool isWideStudioWindow;

    /** The voice tuner is in the people panel, not in the microphone's strip. */
    bool isStudioPeopleVisible;

    /** The window is too small for a mixer beside the pictures, so the strips float above them on request. */
    bool stripsFloat;

    /** There is room to keep the processing settings open when the column shows nothing else. */
    bool hasRoomForProcessing;
};

} // namespace corvane
