/*
 * Prepares the bottom bar: buttons for local audio, captured sound, clipping and diagnostics, and
 * three labels. Only the status label gets a text, which holds until the first message replaces
 * it; the others start empty.
 */
#include "main/controls/StatusBarControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"
#include "ui/Palette.h"

namespace corvane
{

StatusBarControls::StatusBarControls()
{
    setUpButton (audioButton, { .text = "Включить звук",
                                .tooltip = "Приостанавливает только местный звук. Встреча и видео сохраняются; "
                                           "устройства можно изменить и включить снова." });
    // The accent fill sets this button apart from the rest. The text colour below applies while
    // the toggle state is off; a button that is toggled on uses textColourOnId instead.
    audioButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    audioButton.setColour (juce::TextButton::textColourOffId, Palette::background);

    setUpButton (playbackButton, { "Звук компьютера" });

    setUpButton (clipButton,
                 { .text = "CLIP · сбросить",
                   .tooltip = "Сбросить индикацию перегрузки. Если CLIP возвращается, уменьшите уровень." });
    clipButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff6a2c38));

    setUpButton (diagnosticsButton,
                 { .text = "Диагностика",
                   .tooltip = "Этап подключения, последняя ошибка, HTTP, ICE/WebRTC и состояние аудиоустройств" });

    setUpLabel (statusLabel, 13.0f, Palette::secondaryText);
    statusLabel.setBorderSize ({ 0, 5, 0, 5 }); // leaves room for two lines in the one-row bar
    // Describes the state at start-up, before any device is open, and tells the user what to do
    // first.
    statusLabel.setText (utf8 ("Выберите устройства и включите звук. Передача по сети выключена."),
                         juce::dontSendNotification);
    setUpLabel (statisticsLabel, 13.0f, Palette::secondaryText);
    setUpLabel (connectionLabel, 12.0f, Palette::secondaryText);
}

} // namespace corvane
