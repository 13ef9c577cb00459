/*
 * Shows and edits the gain, target peak and automatic gain mode of one source at a time. Choosing
 * a source loads the controls from a readout without notifying, and later refreshes update the
 * parts that follow the engine. User edits go the other way, through the change callbacks into the
 * engine's controls and on to the settings. Both directions find their entry through the stage in
 * the latest readout, so a source has to be shown before edits can reach the right one.
 */
#include "ui/processing/GainSection.h"

#include "core/Text.h"
#include "ui/processing/ProcessingSettings.h"

namespace corvane
{
namespace
{
// Turns the seconds left into the bar's 0..1 fraction: with 7.5 s left, 1 - 7.5 / 10 = 0.25.
// Several texts here also say 10 seconds, so they have to change with it.
constexpr double calibrationSeconds = 10.0;

struct SourceTexts
{
    const char* caption;
    const char* help;
};

constexpr SourceTexts inputTexts {
    "Усиление этого входа", "Играйте / пойте громко при калибровке. Этот gain влияет на отправку и локальный "
                            "мониторинг. Перегрузку входа карты он не исправляет. Общая сумма регулируется отдельно "
                            "на выходе."
};

constexpr std::array<SourceTexts, GainStage::count> sourceTexts { {
    inputTexts,
    inputTexts,
    { "Общая громкость наушников",
      "Регулирует только наушники: ваши входы при включённом мониторинге, MIDI, метроном и собеседники. "
      "Отправка в сеть не меняется. При калибровке слушайте обычную громкую общую смесь." },
    { "Громкость клавиш",
      "Применяется после Grand Piano / VSTi к отправке и прослушиванию. Для калибровки играйте самые громкие "
      "обычные аккорды 10 секунд. Звук других программ регулируется в полосе инструмента." },
    { "Личная громкость метронома",
      "Меняет только личную громкость щелчка. Для калибровки включите метроном на 10 секунд. "
      "Темп и синхронизация не меняются; щелчки в сеть не отправляются." },
} };

// JUCE combo boxes keep id 0 for "nothing selected", so ids lie one above the enum value. The
// items in `showSource` must therefore stand in enum order.
int modeId (AutoGainMode mode)
{
    return (int) mode + 1;
}
} // namespace

GainSection::GainSection (AudioControls& engineControls, juce::PropertySet& settingsFile)
    : controls (engineControls), settings (settingsFile)
{
    modeBox.setTitle (utf8 ("Режим усиления"));
    target.setTooltip (utf8 ("Непрерывный режим применяет новую цель сразу. "
                             "Для фиксированного gain после смены цели повторите калибровку."));
    progressBar.setTitle (utf8 ("Ход калибровки"));
    progressBar.setPercentageDisplay (false);
    connect();
}

void GainSection::connect()
{
    modeBox.onChange = [this]
    {
        autoGain().mode = AutoGainMode (modeBox.getSelectedId() - 1);
        // The same flag with which the button cancels a calibration, so one begun before the mode
        // change does not run on.
        autoGain().resetRequest = true;
        saveAutoGain (settings, controls, shown.stage);
        onModeChange();
    };

    // Runs for user edits only, because `showSource` and `refresh` set the value quietly.
    // Otherwise every step of the automatic gain would be written to the settings.
    gain.onValueChange = [this]
    {
        setGainDb (controls, shown.stage, gain.getValue());
        settings.setValue (gainSettingsKeys[shown.stage], gain.getValue());
    };

    target.onValueChange = [this]
    {
        autoGain().targetDb = (float) target.getValue();
        saveAutoGain (settings, controls, shown.stage);
    };

    // Goes by what the button says, which may be a moment behind the engine.
    calibrateButton.onClick = [this]
    { (shown.phase == AutoGainPhase::calibrating ? autoGain().resetRequest : autoGain().calibrateRequest) = true; };
}

void GainSection::showSource (const ProcessingReadout& readout)
{
    // Comes first, because `autoGain()` and the text tables below are indexed by `shown.stage`.
    shown = readout;
    // Starts afresh at this source's gain, so that the jump from the previous source's gain does
    // not show as a rise or fall.
    trend = GainTrend (shown.gainDb);

    caption.show (utf8 (sourceTexts[shown.stage].caption));
    help.show (utf8 (sourceTexts[shown.stage].help));

    for (auto* explained : std::initializer_list<juce::SettableTooltipClient*> { &caption, &modeBox, &gain })
        explained->setTooltip (help.getText());

    const auto* calibration = shown.stage == GainStage::click ? "Калибровка щелчков · 10 с" : "Калибровка · 10 секунд";
    // Refilled because the second item's wording depends on the source. It has to be quiet: a
    // notification would run `onChange`, which changes the mode and requests a reset.
    modeBox.clear (juce::dontSendNotification);
    modeBox.addItemList ({ utf8 ("Ручное усиление"), utf8 (calibration), utf8 ("Непрерывный автогейн") },
                         modeId (AutoGainMode::manual));
    modeBox.setSelectedId (modeId (shown.mode), juce::dontSendNotification);

    target.setValue (autoGain().targetDb, juce::dontSendNotification);
    gain.setValue (shown.gainDb, juce::dontSendNotification);
}

bool GainSection::refresh (const ProcessingReadout& readout)
{
    shown = readout;
    const bool calibration = shown.mode == AutoGainMode::calibration;
    const bool measuring = shown.phase == AutoGainPhase::calibrating;

    gain.setEnabled (shown.mode == AutoGainMode::manual);
    target.setEnabled (shown.mode != AutoGainMode::manual);

    if (! gain.isMouseButtonDown())
        gain.setValue (shown.gainDb, juce::dontSendNotification);

    calibrateButton.setEnabled (shown.running && calibration && shown.inputAvailable);
    calibrateButton.setButtonText (utf8 (measuring ? "Отменить калибровку" : "Калибровать · 10 секунд"));
    progressBar.setVisible (shown.running && calibration && measuring);
    // The bar holds a reference to this variable, so assigning it is enough.
    progress = 1.0 - shown.secondsLeft / calibrationSeconds;

    // Once per refresh, since `GainTrend` measures the step since its previous call.
    status.show (shown.gainStatus (trend.update (shown.gainDb, juce::Time::getMillisecondCounterHiRes())));
    status.setTooltip (status.getText() + "\n\n" + help.getText());
    status.setDescription (status.getTooltip());

    // Only `layOut` sets the button's visibility, so it records which mode was last laid out. A
    // mismatch with the current mode means that rows must move.
    return calibrateButton.isVisible() != calibration;
}

void GainSection::layOut (ProcessingRows& rows, bool narrow, bool withHelp)
{
    rows.skip (14);
    rows.add (caption, 20);
    rows.add (modeBox, 30);
    rows.add (gain, 28);
    rows.add (targetCaption, 20);
    rows.add (target, 28);
    rows.add (calibrateButton, 32, 4, shown.mode == AutoGainMode::calibration);
    // Takes its 14 pixels whether the bar shows or not, so nothing below moves when a calibration
    // starts; `refresh` decides on its visibility.
    rows.reserve (progressBar, 7, 7);
    rows.add (status, narrow ? 88 : 70);
    rows.add (help, 136, 4, withHelp);
    rows.skip (10);
}
} // namespace corvane
