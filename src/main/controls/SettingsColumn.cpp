/*
 * Builds the frame of the settings panel: a title, page buttons and a viewport that scrolls one
 * surface. The captions are made once as hidden children of that surface, ready for the layout to
 * place and show.
 */
#include "main/controls/SettingsColumn.h"

#include "main/controls/ControlSetUp.h"
#include "ui/Palette.h"

namespace corvane
{

void StudioSurface::paint (juce::Graphics& g)
{
    g.fillAll (Palette::surface);
}

SettingsColumn::SettingsColumn()
{
    setUpLabel (titleLabel, 16.0f, Palette::text);
    // Derives from the font just set, so it has to follow setUpLabel.
    titleLabel.setFont (titleLabel.getFont().boldened());

    setUpButton (closeButton, { .text = "Закрыть", .tooltip = "Закрыть панель; звук и встреча продолжают работать" });
    setUpButton (pageButtons[0], { "Встреча" });
    setUpButton (pageButtons[1], { "Камера" });
    setUpButton (pageButtons[2], { "Устройства" });
    setUpButton (detailsButton, { "Обработка ▸", "Показать или скрыть параметры обработки" });
    setUpButton (openPluginsButton, { "Открыть плагины" });

    // False keeps ownership here: the surface is a member, and the viewport must not delete it.
    settingsViewport.setViewedComponent (&studioSurface, false);
    // Vertical scrolling only, so the content has to be laid out to the viewport's width.
    settingsViewport.setScrollBarsShown (true, false);

    for (auto& caption : captions)
    {
        setUpLabel (caption, 12.0f, Palette::secondaryText);
        studioSurface.addChildComponent (caption);
    }
}

} // namespace corvane
