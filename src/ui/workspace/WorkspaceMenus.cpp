#include "core/Text.h"
#include "ui/workspace/WorkspaceView.h"

namespace corvane
{
namespace
{
enum PanelMenuItem
{
    hideItem = 1,
    editItem = 2,
    autoHeightItem = 3,
    firstMoveItem = 100 ///< Plus `itemsPerTarget` times the target, plus the zone.
};

constexpr int itemsPerTarget = 10;

juce::PopupMenu moveMenu (WorkspacePanel target, bool enabled)
{
    constexpr std::array zoneNames { "Слева", "Справа", "Сверху", "Снизу", "Объединить во вкладки" };

    juce::PopupMenu menu;
    int id = firstMoveItem + itemsPerTarget * (int) target;

    for (const auto* name : zoneNames)
        menu.addItem (id++, utf8 (name), enabled);

    return menu;
}

/** Calls `perform` with the chosen item, unless the menu is dismissed or the view is gone by then. */
void showMenu (juce::PopupMenu& menu, WorkspaceView& view, juce::Component& anchor, std::function<void (int)> perform)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor),
                        [alive = juce::Component::SafePointer (&view), perform = std::move (perform)] (int item)
                        {
                            if (alive != nullptr && item != 0)
                                perform (item);
                        });
}
} // namespace

void WorkspaceView::panelsMenu (juce::Component& anchor)
{
    juce::PopupMenu menu;

    for (const auto panel : allWorkspacePanels)
        menu.addItem ((int) panel + 1, panelTitle (panel), true, isPanelShown (panel));

    showMenu (menu, *this, anchor, [this] (int item) { togglePanel (WorkspacePanel (item - 1)); });
}

void WorkspaceView::panelMenu (WorkspacePanel panel, juce::Component& anchor)
{
    juce::PopupMenu menu;
    menu.addItem (hideItem, utf8 ("Скрыть панель"));
    menu.addItem (editItem, utf8 (editing ? "Режим настройки включён" : "Настроить компоновку"), ! editing);

    if (panel == WorkspacePanel::metronome)
        menu.addItem (autoHeightItem, utf8 ("Высота по содержимому"), true, shownVariant().metronomeAutoHeight);

    for (const auto target : allWorkspacePanels)
        if (target != panel)
            menu.addSubMenu (panelTitle (target), moveMenu (target, editing), editing);

    showMenu (menu, *this, anchor, [this, panel] (int item) { performPanelMenuItem (panel, item); });
}

void WorkspaceView::performPanelMenuItem (WorkspacePanel panel, int item)
{
    switch (item)
    {
        case hideItem:
            shownVariant().visible[panel] = false;
            commitLayoutChange();
            break;

        case editItem: juce::NullCheckedInvocation::invoke (onEditRequested); break;

        case autoHeightItem:
            shownVariant().metronomeAutoHeight = true;
            commitLayoutChange();
            break;

        default:
            movePanel (panel, WorkspacePanel ((item - firstMoveItem) / itemsPerTarget),
                       WorkspaceZone ((item - firstMoveItem) % itemsPerTarget));
    }
}
} // namespace corvane
