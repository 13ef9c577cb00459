/*
 * Holds the noise gate's controls and converts between them and a `GateSettings` value. An edit is
 * reported through a callback without data, and the owner then reads the whole set back with
 * `getSettings`. Loading through `setSettings` stays quiet, and `refresh` changes only texts and
 * which controls are enabled, so neither can be mistaken for an edit. The owner must set the
 * callbacks before the user can reach the controls.
 */
#include "ui/processing/GateSection.h"

#include "core/Text.h"

namespace corvane
{
GateSection::GateSection()
{
    setUpTexts();

    // The lambdas capture the section, not the callback, so the owner can assign `onChange` after
    // construction.
    for (auto* toggle : { &enabledToggle, &adaptiveToggle, &lookaheadToggle })
        toggle->onClick = [this] { onChange(); };

    for (auto* slider : { &threshold, &buffer, &attack, &hold, &release })
        slider->onValueChange = [this] { onChange(); };

    resetFloorButton.onClick = [this] { onResetFloor(); };
    advancedButton.onClick = [this]
    {
        // Flipped before the call, because the layout that follows reads the flag.
        advanced = ! advanced;
        onFold();
    };
}

void GateSection::setUpTexts()
{
    threshold.setTooltip (utf8 ("Ручной порог открытия; в адаптивном режиме — верхний предел автопорога. "
                                "Начните чуть выше шума в паузе."));
    adaptiveToggle.setButtonText (utf8 ("Адаптивный порог"));
    adaptiveToggle.setTooltip (utf8 ("Учится только в закрытых паузах, не поднимает порог выше ручного предела. "
                                     "Во время ноты порог заморожен."));
    resetFloorButton.setButtonText (utf8 ("Сбросить фон"));
    resetFloorButton.setTooltip (utf8 ("После изменения шума усилителя: сделайте паузу и сбросьте оценку. "
                                       "Начальный порог снова равен ручному пределу."));
    lookaheadToggle.setButtonText (utf8 ("Lookahead · сохранить атаку"));
    lookaheadToggle.setTooltip (utf8 ("Анализирует текущий сигнал перед воспроизведением задержанного. "
                                      "Добавляет указанную задержку этому входу."));
    buffer.setTooltip (utf8 ("Это задержка lookahead, а не аппаратный или сетевой буфер. "
                             "При выключенном гейте / lookahead добавленная задержка равна нулю."));
}

void GateSection::setSettings (const GateSettings& gate)
{
    // A notification from the first control would make the owner read and store a set in which the
    // remaining controls still hold the previous source's values.
    constexpr auto quietly = juce::dontSendNotification;
    enabledToggle.setToggleState (gate.enabled, quietly);
    lookaheadToggle.setToggleState (gate.lookahead, quietly);
    adaptiveToggle.setToggleState (gate.adaptive, quietly);
    // Sliders snap to their range and step, so `getSettings` can return something slightly
    // different: a `bufferMs` of 0.3 becomes 0.25 on a slider that starts at 0.25 and steps by
    // 0.25.
    threshold.setValue (gate.threshold, quietly);
    attack.setValue (gate.attack, quietly);
    hold.setValue (gate.hold, quietly);
    release.setValue (gate.release, quietly);
    buffer.setValue (gate.bufferMs, quietly);
}

GateSettings GateSection::getSettings() const
{
    // Designated initialisers must follow the order in which `GateSettings` declares its fields.
    return { .enabled = enabledToggle.getToggleState(),
             .lookahead = lookaheadToggle.getToggleState(),
             .threshold = (float) threshold.getValue(),
             .attack = (float) attack.getValue(),
             .hold = (float) hold.getValue(),
             .release = (float) release.getValue(),
             .bufferMs = (float) buffer.getValue(),
             .adaptive = adaptiveToggle.getToggleState() };
}

void GateSection::refresh (const ProcessingReadout& readout)
{
    const auto& gate = readout.gate;
    enabledToggle.setButtonText (utf8 (gate.enabled ? "Noise gate · включён" : "Noise gate · выключен"));
    thresholdCaption.show (utf8 (gate.adaptive ? "Предел автопорога" : "Порог открытия"));

    for (auto* control : std::initializer_list<juce::Component*> { &threshold, &lookaheadToggle, &adaptiveToggle,
                                                                   &attack, &hold, &release })
        control->setEnabled (gate.enabled);

    // Without lookahead this value adds no delay, as `ProcessingReadout::lookaheadDelay` also
    // reckons.
    buffer.setEnabled (gate.enabled && gate.lookahead);
    resetFloorButton.setEnabled (gate.enabled && gate.adaptive && readout.running);

    gateLine.show (readout.gateStatus());
    // Repeats the text just shown, so that it can still be read in full where the line is too
    // narrow.
    gateLine.setTooltip (gateLine.getText());
    adaptiveLine.show (readout.adaptiveStatus());
    adaptiveLine.setTooltip (adaptiveLine.getText());
    lookaheadLine.show (readout.lookaheadStatus());
    lookaheadLine.setTooltip (readout.lookaheadTooltip());
}

void GateSection::layOut (ProcessingRows& rows, bool shown)
{
    const auto basic = [&] (juce::Component& control, int height) { rows.add (control, height, 4, shown); };
    // `advanced` is kept while a source without a gate hides the section, so the fold state is the
    // same when a source with one comes back.
    const auto extra = [&] (juce::Component& control, int height) { rows.add (control, height, 4, shown && advanced); };

    advancedButton.setButtonText (utf8 (advanced ? "Скрыть дополнительные" : "Дополнительно"));

    basic (enabledToggle, 28);
    rows.add (gateLine, 28, 0, shown); // Like the captions below, it takes its gap for a second line on a narrow page.
    basic (thresholdCaption, 20);
    basic (threshold, 30);
    basic (advancedButton, 26);
    extra (adaptiveToggle, 28);
    extra (adaptiveLine, 62);
    extra (resetFloorButton, 28);
    extra (lookaheadToggle, 28);

    for (const auto& [caption, slider] : { std::pair { &bufferCaption, &buffer },
                                           { &attackCaption, &attack },
                                           { &holdCaption, &hold },
                                           { &releaseCaption, &release } })
    {
        // No gap here, which ties the caption to its slider: each pair takes 26 + 30 + 4 = 60
        // pixels.
        rows.add (*caption, 26, 0, shown && advanced);
        extra (*slider, 30);
    }

    // Stays in view when folded, because the delay applies even while the lookahead controls are
    // out of sight.
    basic (lookaheadLine, 30);
    extra (hint, 78);
}
} // namespace corvane
