/*
 * Turns a profile, the shown variant, the editing state and a window size into the flags that the
 * layout code asks for. The choice of variant rests on the compact variant alone, so it doesn't
 * depend on which one is shown and can't flip back and forth.
 */
#include "main/LayoutMode.h"

namespace corvane
{
namespace
{
bool isUltraWideStudio (const WorkspaceVariant& compact, int width, int height)
{
    constexpr double minAspectRatio = 2.12;
    // 2560 x 1080 passes, since 2.12 * 1080 is about 2290; 2560 x 1440 fails, as it would need
    // about 3053.
    return compact.windowsStudio && width >= 2200 && height >= 800 && width >= minAspectRatio * height;
}
} // namespace

bool LayoutMode::wantsWideVariant (const WorkspaceLayout& layout, int width, int height)
{
    const auto& compact = layout.variant (false);
    return isUltraWideStudio (compact, width, height)
           || useWideVariant (width, height, compact.studio, compact.isCompactStudio());
}

LayoutMode::LayoutMode (const WorkspaceLayout& layout, bool wide, bool editing, int width, int height)
{
    const auto& compact = layout.variant (false);
    const auto& shown = layout.variant (wide);

    isStudio = compact.studio;
    isCompactStudioActive = ! editing && shown.isCompactStudio();
    isWindowsStudioActive = ! editing && shown.windowsStudio;
    isWideStudioWindow = isUltraWideStudio (compact, width, height);
    isStudioPeopleVisible = shown.studio && shown.visible[WorkspacePanel::people];
    stripsFloat = isWindowsStudioActive && (width < 1100 || height < 610);
    hasRoomForProcessing =
        isStudio && ! shown.windowsStudio && width >= 1800 && height >= 1000 && shown.inspectorDockedRight();
}

} // namespace corvane
