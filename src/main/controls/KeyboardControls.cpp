/*
 * Prepares the controls around the piano with their texts and starting state. The partner box
 * stays empty here, since its items depend on who is in the meeting.
 */
#include "main/controls/KeyboardControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"
#include "ui/Palette.h"

namespace corvane
{

KeyboardControls::KeyboardControls()
{
    setUpButton (keyboardToggle, { "Скрыть клавиши", "Показать или скрыть экранную клавиатуру",
                                   "Освободить место для участников. Звук и передача MIDI продолжают работать." });
    setUpBox (partnerBox, "Чьи MIDI-клавиши показывать");
    setUpButton (followToggle, { "Следить за играющим" });
    // Following is on from the start; no notification is sent, so no click handler runs during
    // construction.
    followToggle.setToggleState (true, juce::dontSendNotification);
    setUpLabel (keysLegendLabel, 13.0f, Palette::text);
    // The tooltip names the key colours in words, so it has to change together with the colours
    // that the piano draws.
    keysLegendLabel.setTooltip (utf8 ("Янтарный — ваши ноты; фиолетовый — выбранный участник; золотой — совпадение. "
                                      "Интервалы и аккорды определяются по MIDI, без анализа аналогового звука."));
    setUpButton (resetNotesButton, { .text = "Сбросить ноты",
                                     .tooltip = "Остановить удержанные MIDI-ноты и сбросить пиковые маркеры / CLIP." });
}

} // namespace corvane
