/*
 * Sets the titles, tooltips and fixed choices of the audio and MIDI device controls. Apart from
 * the MIDI sounds, the boxes get no items here, because their contents depend on the devices
 * present. No handlers are attached at this point; connectSoundControls adds those for the sound
 * box, the calibration slider and the test button later.
 */
#include "main/controls/DeviceControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"
#include "ui/Palette.h"

namespace corvane
{

DeviceControls::DeviceControls()
{
    setUpButton (applyButton, { .text = "Применить и включить звук",
                                .tooltip = "Приостановить только местный звук, изменить устройства и снова включить. "
                                           "Встреча, видео и приглашение сохраняются." });
    setUpLabel (deviceHintLabel, 12.0f, Palette::secondaryText);

    // A combo box has no caption of its own, so its title is what a screen reader can announce.
    setUpBox (driverBox, "Аудиодрайвер");
    setUpBox (inputBox, "Аудиовход");
    setUpBox (outputBox, "Аудиовыход");
    setUpBox (rateBox, "Частота дискретизации");
    setUpBox (bufferBox, "Размер аудиобуфера");
    setUpBox (microphoneDriverBox, "Драйвер микрофона: основной или отдельный",
              "Для гитары в Focusrite и USB-микрофона выберите здесь ALSA, затем USB-микрофон. "
              "Основной вход и выход остаются Focusrite.");
    setUpBox (microphoneDeviceBox, "Отдельное устройство микрофона");
    setUpBox (voiceChannelBox, "Канал микрофона");
    setUpBox (instrumentChannelBox, "Канал инструмента");
    setUpBox (instrumentSourceBox, "Источник инструмента",
              "Выберите весь звук компьютера без Corvane, отдельную программу или выключите захват. "
              "Источник можно менять во время встречи.");
    setUpButton (stereoToggle, { "Стереопара" });

    setUpBox (midiBox, "MIDI-вход");
    setUpButton (reconnectMidiButton, { "Переподключить MIDI-вход" });
    setUpBox (midiSoundBox, "Тембр MIDI-клавиатуры");
    // These ids are tied to the engine and to saved settings: the handler subtracts 1 and uses the
    // result as a MidiSound, so id 4 is stored as 3. Renumbering the items would change what a
    // stored number selects.
    addItems (midiSoundBox, { { 1, "Grand Piano · Salamander" },
                              { 2, "Тестовый синус" },
                              { 3, "VST3-инструмент" },
                              { 4, "Церковный орган" } });
    setUpLabel (midiSoundLabel, 12.0f, Palette::secondaryText);

    setUpButton (testOutputButton, { "Проверить выход" });
    setUpButton (advancedToggle, { "Дополнительные настройки" });
    setUpButton (driverPanelButton, { "Панель ASIO" });

    calibrationSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The false leaves the text box editable, so a measured value can be typed in.
    calibrationSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 78, 24);
    // The range reaches below zero, so the correction can also shorten the delay that the driver
    // reports: 12 ms reported and -2.5 set make 9.5 ms.
    calibrationSlider.setRange (-100.0, 200.0, 0.1);
    calibrationSlider.setTextValueSuffix (" ms");
    calibrationSlider.setTitle (utf8 ("Калибровка дополнительной задержки аудиовыхода"));
    calibrationSlider.setTooltip (utf8 ("Прибавляется к задержке, сообщённой драйвером. Уточняется физическим "
                                        "измерением; сетевой RTT не является задержкой звуковой карты."));
}

} // namespace corvane
