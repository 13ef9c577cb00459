/*
 * Prepares the controls that pick, edit and fold away parts of the panel layout. The profile box
 * gets no items here: saved profiles and presets share it, told apart by whether the id is below
 * firstPresetId. Texts that name one direction, such as hiding the mixer, come with a title that
 * covers both.
 */
#include "main/controls/WorkspaceControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"
#include "ui/Palette.h"

namespace corvane
{

WorkspaceControls::WorkspaceControls()
{
    setUpBox (profileBox, "Сохранённая компоновка",
              "Сохранённые компоновки находятся вверху списка. Выбор из раздела «Пресеты · создать копию» добавляет "
              "новую компоновку и сохраняет настройки звука.");

    setUpButton (editButton, { .text = "Настроить",
                               .tooltip = "Настройте панели: drag за заголовок, размеры разделителями, закрепление и "
                                          "вкладки через меню ..." });
    setUpButton (cancelButton, { "Отменить" });
    setUpButton (layoutMenuButton, { "Компоновка...", "Компоновка и сохранение копии",
                                     "Сохранить как…, стандартный вид и удаление компоновки" });
    setUpButton (panelsMenuButton, { "Панели / вид" });
    setUpButton (mixerToggle, { "Скрыть микшер", "Показать или скрыть микшер",
                                "Скрыть только полосы. Звук, MIDI, обработка и передача продолжают работать." });

    setUpLabel (layoutLabel, 11.0f, Palette::secondaryText);
    layoutLabel.setTooltip (utf8 ("У каждой компоновки отдельные варианты ноутбука и широкого окна. "
                                  "Изменение размера окна не перезаписывает другой вариант."));

    setUpButton (keysButton, { "Клавиши", "Показать или скрыть экранные клавиши" });
    setUpButton (processingButton, { "Обработка", "Показать или скрыть обработку канала" });
    // Only a title for accessibility is given; the visible text is left empty until there is a
    // running metronome to describe.
    setUpButton (tempoButton, { .title = "Показать или скрыть панель работающего метронома" });
    tempoButton.setColour (juce::TextButton::textColourOffId, Palette::highlight);

    for (auto& button : tunerButtons)
    {
        setUpButton (button, { "Тюнер" });
        // A click flips the toggle state before the click handler runs, so a handler reads the new
        // state and must not flip it again.
        button.setClickingTogglesState (true);
    }
}

} // namespace corvane
