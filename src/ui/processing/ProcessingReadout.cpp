/*
 * Takes a snapshot of one source's state from the engine and puts it into words and colours for
 * the panel. The wording methods work on that copy alone, so lines made from one readout agree
 * with each other and need no engine. A stopped engine gets texts of its own in place of measured
 * levels. `GainTrend` stands apart because it has to remember the gain from one readout to the
 * next.
 */
#include "ui/processing/ProcessingReadout.h"

#include "core/Text.h"
#include "ui/EngineView.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{
// Linear gains: 0.01 is -40 dB and 0.99 about -0.09 dB. Between the two, `statusDetail` reports
// the gate as moving.
constexpr float closedGateGain = 0.01f, openGateGain = 0.99f;

// Silence gives the floor instead of minus infinity; a gain of 0.5 gives about -6.0.
juce::String decibelText (float gain, float floorDb = -100.0f)
{
    return formatFixed (juce::Decibels::gainToDecibels (gain, floorDb), 1);
}

// Sources other than the microphone and the instrument count as available, so this never keeps
// them from being calibrated.
bool hasInput (const AudioEngine& engine, std::size_t stage)
{
    if (stage == GainStage::voice)
        return isVoiceAvailable (engine);

    return stage != GainStage::instrument || isInstrumentAvailable (engine);
}
} // namespace

// Judges the step since the previous call. A rise of 0.25 dB/s, read ten times a second, gives
// steps of 0.025 dB, which pass the 0.01 dB threshold. Each such step extends the display by 800
// ms, so the arrow stays steady during a slow move.
int GainTrend::update (double gainDb, double nowMs)
{
    constexpr double noticeableDb = 0.01, holdMs = 800.0;

    if (std::abs (gainDb - lastDb) >= noticeableDb)
    {
        direction = gainDb < lastDb ? -1 : 1;
        shownUntilMs = nowMs + holdMs;
    }

    // Updated after small steps too, so they do not add up: a drift of 0.005 dB per call is never
    // reported.
    lastDb = gainDb;
    return nowMs < shownUntilMs ? direction : 0;
}

ProcessingReadout ProcessingReadout::take (AudioEngine& engine, std::size_t stage)
{
    const auto& m = engine.meters;
    const StageTaps taps (engine, stage);
    const bool voice = stage == GainStage::voice;

    // The sample rate falls back to a default while the engine reports none, because
    // `lookaheadDelay` divides by it. A source without a gate gets default gate settings.
    return { .stage = stage,
             .running = engine.started(),
             .inputAvailable = hasInput (engine, stage),
             .sampleRate = engine.sampleRate() > 0.0 ? engine.sampleRate() : defaultProcessingRate,
             .blockSize = engine.blockSize(),
             .mode = engine.controls.autoGain[stage].mode,
             .phase = m.autoGainPhase[stage],
             .secondsLeft = m.autoGainSecondsLeft[stage],
             .gainDb = gainDbOf (engine.controls, stage),
             .levelBefore = *taps.levelBefore,
             .levelAfter = *taps.levelAfter,
             .gate = taps.gate != nullptr ? taps.gate->load().sanitised() : GateSettings(),
             .gateGain = voice ? m.voiceGateGain : m.instrumentGateGain,
             .adaptiveThresholdDb = voice ? m.voiceGateThresholdDb : m.instrumentGateThresholdDb,
             .noiseFloorDb = voice ? m.voiceGateFloorDb : m.instrumentGateFloorDb };
}

// A disabled gate is not closed, whatever gain was last measured for it.
bool ProcessingReadout::isGateClosed() const noexcept
{
    return gate.enabled && gateGain < closedGateGain;
}

ProcessingReadout::Line ProcessingReadout::status() const
{
    if (! running)
        return { utf8 ("Звук остановлен · обработка настроена\nВключите звук, чтобы начать."), Palette::mutedText };

    // Two lines: the levels before and after the stage, then the detail. The output's first level
    // is a mix and not an input, hence its different label.
    return { utf8 (stage == GainStage::output ? "До Master: " : "Вход: ") + decibelText (levelBefore)
                 + utf8 (" → после: ") + decibelText (levelAfter) + " dBFS\n" + statusDetail(),
             isGateClosed() ? Palette::warning : Palette::good };
}

juce::String ProcessingReadout::statusDetail() const
{
    if (stage == GainStage::synth)
        return utf8 ("Клавиши · отправка и локальное прослушивание");

    if (! isInput())
        return utf8 ("Только наушники · отправка в сеть без изменений");

    const auto* state = isGateClosed() ? "Гейт закрыт" : (gateGain >= openGateGain ? "Гейт открыт" : "Гейт: переход");
    // A disabled gate counts as a gain of 1 and so shows 0.0 dB. An enabled one at 0.5 shows as
    // moving, with about -6.0 dB.
    return utf8 (gate.enabled ? state : "Гейт выключен") + utf8 (" · ослабление ")
           + decibelText (gate.enabled ? gateGain : 1.0f, -80.0f) + " dB";
}

juce::String ProcessingReadout::statusTooltip() const
{
    return running ? status().text
                   : utf8 ("Звук остановлен · обработка ждёт запуска\n"
                           "Режимы не добавляют буфер; lookahead входа настраивается отдельно.");
}

ProcessingReadout::Line ProcessingReadout::gateStatus() const
{
    if (! running)
        return { utf8 (gate.enabled ? "Гейт включён · звук остановлен" : "Гейт выключен · звук остановлен"),
                 Palette::mutedText };

    const auto level = utf8 ("Вход: ") + decibelText (levelBefore) + utf8 (" dBFS · ");

    if (! gate.enabled)
        return { level + utf8 ("гейт выкл."), Palette::mutedText };

    // Knows only two states: at a gain of 0.5 this line says open, while `statusDetail` says
    // moving.
    return isGateClosed() ? Line { level + utf8 ("закрыт"), Palette::warning }
                          : Line { level + utf8 ("открыт"), Palette::good };
}

juce::String ProcessingReadout::adaptiveStatus() const
{
    // Checked before `running`, since a manual threshold reads the same whether the sound is on or
    // off.
    if (! gate.adaptive)
        return utf8 ("Ручной порог · автоматическая подстройка выключена");

    if (! running)
        return utf8 ("Автопорог начнёт учиться после включения звука");

    return utf8 ("Автопорог: ") + formatFixed (adaptiveThresholdDb, 1) + utf8 (" dBFS · фон: ")
           + formatFixed (noiseFloorDb, 1) + utf8 (" dBFS · обучение только в паузах");
}

juce::String ProcessingReadout::lookaheadDelay() const
{
    // Rounds to whole samples, so the shown delay can differ a little from the slider: 2.5 ms at
    // 44100 Hz is 110.25 samples, hence 110, shown as 2.49 ms.
    const double samples = gate.enabled && gate.lookahead ? std::round (gate.bufferMs * sampleRate / 1000.0) : 0.0;
    return "+" + formatFixed (samples * 1000.0 / sampleRate, 2) + utf8 (" мс");
}

juce::String ProcessingReadout::lookaheadStatus() const
{
    return "Lookahead: " + lookaheadDelay();
}

juce::String ProcessingReadout::lookaheadTooltip() const
{
    const auto added = utf8 ("Добавлено к задержке входа: ") + lookaheadDelay();
    // The card's buffer is named separately and not added to the lookahead delay.
    return running ? added + utf8 (" · буфер карты: ") + juce::String (blockSize) + utf8 (" сэмплов") : added;
}

ProcessingReadout::Line ProcessingReadout::gainStatus (int trend) const
{
    if (! running)
        return { utf8 ("Включите звук в главном окне. Захват автоматически не запускается."), Palette::mutedText };

    // While stopped, the calibration's outcome is not shown; the check above answers first.
    if (mode == AutoGainMode::calibration)
        return calibrationStatus();

    if (mode != AutoGainMode::continuous)
        return { utf8 ("Ручное усиление · музыкальная динамика без автоподстройки"), Palette::mutedText };

    // The trend only picks the wording; 0 means no noticeable change within the hold time.
    const auto* arrow = trend == 0 ? "= Удерживаю усиление" : (trend < 0 ? "↓ Снижаю усиление" : "↑ Повышаю усиление");
    return { utf8 (arrow) + utf8 (" · ") + formatFixed (gainDb, 1)
                 + utf8 (" dB\nСнижение на пике сразу; подъём до 0,25 dB/с, только при сигнале."),
             Palette::good };
}

// The phase picks the message, and the source adapts it: the metronome has to be left on, while
// the others have to be played or sung.
ProcessingReadout::Line ProcessingReadout::calibrationStatus() const
{
    const bool click = stage == GainStage::click;

    switch (phase)
    {
        case AutoGainPhase::calibrating:
            return { utf8 ("Осталось ") + formatFixed (secondsLeft, 1)
                         + utf8 (click ? " с · оставьте метроном включённым" : " с · играйте / пойте громко"),
                     Palette::warning };

        case AutoGainPhase::inputClipped:
            // For the microphone and the instrument the user must lower the level at the card or
            // microphone and repeat. For the other sources the same phase is a finished result,
            // with the gain already reduced.
            if (isInput())
                return { utf8 ("Вход достиг 0 dBFS. Уменьшите gain на карте / микрофоне и повторите."),
                         Palette::fault };

            return { utf8 ("Готово: цифровой пик достиг 0 dBFS; усиление снижено и зафиксировано. "
                           "Искажения внутри плагина этим не исправляются."),
                     Palette::good };

        case AutoGainPhase::noSignal:
            return { utf8 (click ? "Щелчки не обнаружены выше −50 dBFS. Включите метроном и повторите калибровку."
                                 : "Недостаточно сигнала выше −50 dBFS. "
                                   "Усиление не повышено; повторите с исполнением."),
                     Palette::warning };

        case AutoGainPhase::calibrated:
            return { utf8 ("Готово: усиление зафиксировано по измеренному пику. "
                           "Более громкие будущие звуки могут превысить цель."),
                     Palette::good };

        // Covers the idle phase, and would also take in a newly added one without a compiler
        // warning.
        default:
            return { utf8 ("Нажмите «Калибровать»: измерим громкое исполнение и сохраним gain с выбранным запасом."),
                     Palette::good };
    }
}
} // namespace corvane
