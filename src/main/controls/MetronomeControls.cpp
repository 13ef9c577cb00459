/*
 * Fills the metronome panel with its choices and its defaults: 120 BPM, 4/4 and one pulse per
 * beat. The defaults are set without notification, so building the panel triggers no change
 * handler. The click mode box gets its items but no selection.
 */
#include "main/controls/MetronomeControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"
#include "ui/Palette.h"

namespace corvane
{

MetronomeControls::MetronomeControls()
{
    setUpButton (metronomeButton, { "Запустить метроном" });
    setUpButton (applyMetronomeButton,
                 { .text = "Применить", .tooltip = "Применить общий темп, размер и пульсацию на будущем такте" });

    tempoSlider.setTitle (utf8 ("Темп, четвертей в минуту"));
    tempoSlider.setSliderStyle (juce::Slider::IncDecButtons);
    tempoSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 100, 28);
    tempoSlider.setTextValueSuffix (" BPM");
    // The range must precede the value. A new slider spans 0 to 10, so 120 set first would be
    // clamped to 10 and then raised to 20 by this range.
    tempoSlider.setRange (20.0, 300.0, 1.0);
    tempoSlider.setValue (120.0, juce::dontSendNotification);

    setUpBox (meterBox, "Размер такта");
    addItems (meterBox, { { 1, "2/4" }, { 2, "3/4" }, { 3, "4/4" }, { 4, "6/8" } });
    meterBox.setSelectedId (3, juce::dontSendNotification);

    setUpBox (pulseBox, "Пульсация внутри доли размера");
    // The ids go to the engine as they are, so they must not be renumbered to close the gap after
    // 4.
    addItems (pulseBox, { { 1, "Доли" },
                          { 2, "Восьмые" },
                          { 3, "Триоли" },
                          { 4, "Шестнадцатые" },
                          { 6, "Секстоли" },
                          { 7, "Свинг 2:1" } });
    pulseBox.setSelectedId (1, juce::dontSendNotification);

    setUpBox (clickModeBox, "Метроном: личные щелчки",
              "Личные щелчки или проверка ритма для всей встречи. В меню проверки один участник выбирает исполнителя.");
    addItems (clickModeBox, { { int (ClickMode::audible), "Слышать щелчки" },
                              { int (ClickMode::mutedForThisRun), "Без звука до нового запуска" },
                              { int (ClickMode::off), "Выключен у меня" } });
    clickModeBox.addSeparator();
    // Shares the box with the modes 1 to 3, so a change handler must test for this id before it
    // converts the selection to a ClickMode.
    addItems (clickModeBox, { { rhythmCheckId, "Проверка ритма…" } });

    setUpLabel (metronomeStatusLabel, 13.0f, Palette::secondaryText);
}

} // namespace corvane
