/*
 * Works out the colours, texts and tooltips that a mixer strip shows for one gain stage. The
 * constructor first gathers the stage's controls and meters into a Stage, then the helpers turn
 * that into the button colour, the automatic gain line and the detail line. The detail line
 * describes the clicks for the click stage, the gate for a stage that has one, and otherwise
 * whether the source sounds. Mode, phase and gate gain are read once, so the parts agree even if
 * the audio moves on meanwhile.
 */
#include "main/status/StripStatus.h"

#include "core/Text.h"
#include "ui/EngineView.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{

using juce::String;

/** One stage as it is at this moment. */
struct Stage
{
    // Held by reference, so a Stage must not outlive the engine. Here it lives only as long as the
    // constructor runs.
    AudioEngine& engine;
    const std::size_t index;
    const bool running;

    // Members are initialised in the order of declaration, and those below read those above.
    // Moving `taps`, `mode` or `phase` below their users would make these read uninitialised
    // values.
    const StageTaps taps { engine, index };
    const AutoGainMode mode = engine.controls.autoGain[index].mode;
    const AutoGainPhase phase = engine.meters.autoGainPhase[index];
    // Needs a running engine as well, so a phase that still says calibrating does not count as a
    // measurement while the sound is off.
    const bool measuring = running && mode == AutoGainMode::calibration && phase == AutoGainPhase::calibrating;
    // A stage without a mute switch has a null pointer here and counts as not muted.
    const bool muted = taps.mute != nullptr && *taps.mute;
    const bool hasGate = taps.gate != nullptr;
    const bool gateOn = hasGate && taps.gate->enabled;
    // A missing or disabled gate counts as fully open with a gain of 1. This keeps gateClosed
    // false for it, and gateGain is dereferenced only when the gate is enabled.
    const float gateGain = gateOn ? taps.gateGain->load() : 1.0f;
    // A gain of 0.01 is -40 dB; below that the gate counts as closed.
    const bool gateClosed = gateGain < 0.01f;
};

String decibels (float gain, float floorDb)
{
    return formatFixed (juce::Decibels::gainToDecibels (gain, floorDb), 1);
}

juce::Colour buttonColourOf (const Stage& stage)
{
    const juce::Colour measuring (0xff71562d), continuous (0xff274e71), plain (0xff28364a);
    // A clipped measurement gets the same colour as a good one; the difference is told by
    // infoText.
    const auto calibrated = stage.mode == AutoGainMode::calibration
                            && (stage.phase == AutoGainPhase::calibrated || stage.phase == AutoGainPhase::inputClipped);

    // Goes first because a measurement also has the calibration mode and should stand out from the
    // resting colours.
    if (stage.measuring)
        return measuring;

    if (stage.mode == AutoGainMode::continuous)
        return continuous;

    return calibrated || stage.gateOn ? Palette::selected : plain;
}

String infoText (const Stage& stage)
{
    if (stage.mode == AutoGainMode::continuous)
        return utf8 ("Автогейн · цель ") + formatGeneral (stage.engine.controls.autoGain[stage.index].targetDb)
               + " dBFS";

    if (stage.mode != AutoGainMode::calibration)
        return utf8 ("Автогейн выключен");

    if (stage.measuring)
        return utf8 ("Замер · осталось ") + formatGeneral (stage.engine.meters.autoGainSecondsLeft[stage.index])
               + utf8 (" с");

    // A running measurement has already returned. If the phase still says calibrating while the
    // engine is stopped, the default case reports readiness to measure.
    switch (stage.phase)
    {
        case AutoGainPhase::noSignal: return utf8 ("Калибровка · мало сигнала");
        case AutoGainPhase::inputClipped: return utf8 ("Калибровка · перегрузка");
        case AutoGainPhase::calibrated: return utf8 ("Gain зафиксирован");
        default: return utf8 ("Калибровка · готова к замеру");
    }
}

String gateText (const Stage& stage)
{
    // When nothing can sound, the gate's position says little, so the text gives its switch and
    // the reason for the silence. An enabled gate on a stopped engine reads "Гейт вкл. · звук
    // выкл."
    if (! stage.running || stage.muted)
        return utf8 (stage.gateOn ? "Гейт вкл. · " : "Гейт выкл. · ")
               + utf8 (stage.running ? "заглушён" : "звук выкл.");

    if (! stage.gateOn)
        return utf8 ("Гейт выключен");

    if (stage.gateClosed)
        return utf8 ("Гейт закрыт");

    // From 0.99 up the gate counts as open. A gain of 0.5 lies between the two limits and is shown
    // as a transition.
    return utf8 (stage.gateGain >= 0.99f ? "Гейт открыт" : "Гейт: переход");
}

String sourceText (const Stage& stage)
{
    if (! stage.running)
        return utf8 ("Звук выключен");

    if (stage.muted)
        return utf8 ("Заглушён");

    return utf8 (stage.index == GainStage::synth ? "Клавиши включены" : "Локальный выход");
}

juce::Colour detailColour (const Stage& stage)
{
    // The grey cases mirror the texts: engine off, source muted, or a gate that exists but is
    // switched off.
    if (! stage.running || stage.muted || (stage.hasGate && ! stage.gateOn))
        return Palette::secondaryText;

    return stage.gateClosed || stage.measuring ? Palette::warning : Palette::accent;
}

String detailTooltip (const Stage& stage)
{
    // Both level pointers are dereferenced without a check, so the taps must supply them for each
    // stage that gets here. Silence reads -100 dBFS.
    const auto levels = utf8 ("До обработки: ") + decibels (*stage.taps.levelBefore, -100.0f) + utf8 (" dBFS · после: ")
                        + decibels (*stage.taps.levelAfter, -100.0f) + " dBFS";

    // A disabled gate has a gain of 1 and so shows 0.0 dB.
    if (stage.hasGate)
        return levels + utf8 (" · ослабление гейта: ") + decibels (stage.gateGain, -80.0f) + " dB";

    return levels
           + utf8 (stage.index == GainStage::synth ? " · клавиши: отправка и локальное прослушивание"
                                                   : " · только локальный выход; отправка не меняется");
}

StripStatus::Line clickLine (const Stage& stage)
{
    const auto sounding = stage.running && stage.engine.meters.clickPlaying;
    const auto* silence = stage.running ? "Щелчки не звучат" : "Звук выключен";

    return { utf8 (sounding ? "Щелчки включены" : silence), sounding ? Palette::accent : Palette::secondaryText,
             utf8 ("Состояние личных щелчков. Они не отправляются в сеть; режим усиления показан отдельно.") };
}

} // namespace

StripStatus::StripStatus (AudioEngine& engine, std::size_t index, bool running)
{
    const Stage stage { engine, index, running };
    const auto gainText = infoText (stage);

    buttonColour = buttonColourOf (stage);
    // The gain text doubles as its own tooltip. Grey marks the manual mode, the accent colour both
    // automatic ones.
    info = { gainText, stage.mode != AutoGainMode::manual ? Palette::accent : Palette::secondaryText, gainText };
    // Only the chosen branch is evaluated, so for the click stage neither the gate texts nor the
    // level taps are used.
    detail = index == GainStage::click ? clickLine (stage)
                                       : Line { stage.hasGate ? gateText (stage) : sourceText (stage),
                                                detailColour (stage), detailTooltip (stage) };
}

} // namespace corvane
