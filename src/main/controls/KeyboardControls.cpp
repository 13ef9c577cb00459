#include "main/controls/KeyboardControls.h"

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
    followToggle.setToggleState (true, juce::dontSendNotification);
    setUpLabel (keysLegendLabel, 13.0f, Palette::text);
    setUpButton (resetNotesButton, { .text = "Сбросить ноты",
                                     .tooltip = "Остановить удержанные MIDI-ноты и сбросить пиковые маркеры / CLIP." });
}

} // namespace corvane
