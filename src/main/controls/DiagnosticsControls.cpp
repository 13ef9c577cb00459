/*
 * Sets up the widgets of one page: the snapshot and log buttons, the list of logs and a text area.
 * It attaches no handlers and fills in no data; the code that owns the struct has to do both.
 */
#include "main/controls/DiagnosticsControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"
#include "ui/Palette.h"

namespace corvane
{

DiagnosticsControls::DiagnosticsControls()
{
    setUpButton (refreshButton, { "Обновить снимок" });
    setUpButton (copyButton, { "Копировать диагностику" });
    setUpBox (meetingLogList, "Журналы встреч");
    setUpLabel (logStatusLabel, 12.0f, Palette::secondaryText);
    setUpButton (exportButton, { "Сохранить диагностический пакет…" });
    setUpButton (markerButton, { "Отметить проблему" });
    setUpButton (folderButton, { "Показать папку журналов" });
    setUpButton (removeButton, { "Удалить выбранный журнал" });

    diagnosticsText.setTitle (utf8 ("Диагностика аудио и соединения"));
    // The second argument turns word wrap on, so long lines break instead of running off to the
    // right.
    diagnosticsText.setMultiLine (true, true);
    // The user can still select and copy the text, and code can still replace it.
    diagnosticsText.setReadOnly (true);
    diagnosticsText.setScrollbarsShown (true);
    diagnosticsText.setColour (juce::TextEditor::backgroundColourId, Palette::panel);
    diagnosticsText.setColour (juce::TextEditor::textColourId, Palette::text);
}

} // namespace corvane
