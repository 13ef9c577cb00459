/*
 * Turns the engine's state and meters into short Russian texts for the status line, the capture
 * and plug-in buttons and their tooltips. Each function reads what it needs when called and builds
 * a new string, so nothing is remembered between calls. Most are ladders of early returns in which
 * the order of the checks is the priority. The capture texts, for example, put an error before a
 * stopped engine, and a stopped engine before a mute or a level.
 */
#include "main/status/AudioTexts.h"

#include "core/Text.h"
#include "ui/EngineView.h"

namespace corvane
{
namespace
{

using juce::String;

// The meter holds a linear gain. A gain of 0.5 comes out near -6 dB, and silence stops at the -80
// dB floor instead of minus infinity.
String instrumentLevelDb (const AudioEngine& engine)
{
    return formatGeneral (juce::Decibels::gainToDecibels (engine.meters.instrumentLevel.load(), -80.0f));
}

} // namespace

String statisticsText (const AudioEngine& engine, bool inMeeting)
{
    // Stands for a stopped engine and is replaced once it has started. The DSP load is appended in
    // both cases.
    auto text = utf8 ("Звук выключен");

    if (engine.started())
    {
        // The rate goes from Hz to kHz, so 44100 is shown as 44.1, followed by the block size.
        text = formatGeneral (engine.sampleRate() / 1000.0) + utf8 (" кГц · ") + String (engine.blockSize());

        if (inMeeting && engine.sampleRate() == MeetingAudioBridge::resampledRate)
            text << utf8 (" · сеть 48 кГц (SRC)");
    }

    // The load is a fraction of one: 0.125 is shown as 12.5%.
    return text + utf8 (" · DSP ") + formatFixed (engine.meters.cpuLoad * 100.0, 1) + "%";
}

String statisticsTooltip (const AudioEngine& engine)
{
    const auto& bridge = engine.bridge;
    // The bridge keeps its times in microseconds, so 5250 is shown as 5.25 ms.
    const auto ms = [] (std::int64_t us) { return formatFixed (static_cast<double> (us) / 1000.0, 2) + " ms"; };
    const auto count = [] (std::int64_t value) { return String (value); };

    return engine.statusLine()
           + utf8 ("\nRTC PCM: tx — отброшенные стереофреймы захвата, rx — пустые стереофреймы после начала приёма. "
                   "Счётчики за запуск приложения; сравнивайте прирост после установления связи.")
           + utf8 ("\nМаксимальная пауза ADM: ") + ms (bridge.pumpGapPeakUs)
           + "; >5 ms: " + count (bridge.pumpLateCycles) + utf8 ("; пауза hardware: ") + ms (bridge.callbackGapPeakUs)
           + "; capture clear: " + count (bridge.captureDiscards) + "; playout clear: " + count (bridge.playoutDiscards)
           + "\nADM timing max: wait(1ms) " + ms (bridge.pumpWaitMaxUs) + "; work " + ms (bridge.pumpCycleMaxUs)
           + "; NeedMorePlayData " + ms (bridge.playoutPullMaxUs) + "; RecordedData " + ms (bridge.capturePushMaxUs);
}

String captureButtonText (const AudioEngine& engine)
{
    // Comes first so that a capture error shows even while the engine is stopped.
    if (engine.captureMessage().isNotEmpty())
        return utf8 ("Захват: ошибка");

    // Without a source or a running engine the button keeps its plain offer. captureStatusText,
    // its tooltip, tells the two cases apart.
    if (! isCaptureSource (engine.captureId()) || ! engine.started())
        return utf8 ("Звук компьютера");

    return engine.controls.muteInstrument ? utf8 ("Фонограмма: выкл.")
                                          : utf8 ("Фонограмма · ") + instrumentLevelDb (engine) + " dB";
}

String captureStatusText (const AudioEngine& engine)
{
    if (engine.captureMessage().isNotEmpty())
        return engine.captureMessage();

    if (! isCaptureSource (engine.captureId()))
        return utf8 ("Выбрать звук компьютера или приложения");

    if (! engine.started())
        return utf8 ("Захват начнётся после включения звука");

    if (engine.controls.muteInstrument)
        return utf8 ("Фонограмма заглушена");

    // The frame count decides, not the level: a source that delivers silence reads -80 dBFS, while
    // one that has delivered no frames yet is still being waited for.
    return engine.capturedFrames() > 0 ? utf8 ("Уровень фонограммы · ") + instrumentLevelDb (engine) + " dBFS"
                                       : utf8 ("Ожидаю звук от источника");
}

String pluginButtonText (const SynthChain& synth, int source)
{
    const auto& slot = synth.slot (source);

    // An empty slot has no name to show, so the button invites a choice instead: an instrument for
    // the keys, an effect for the other sources.
    if (! slot.loaded())
        return utf8 (source == SynthChain::keys ? "Инструмент / VST" : "Плагины · выбрать эффект");

    // A failure outranks preparation and bypass, so a failed plug-in that is also bypassed reads
    // as stopped.
    if (slot.failure() != PluginFailure::none)
        return slot.name() + utf8 (" · остановлен");

    if (slot.busy())
        return slot.name() + utf8 (" · подготовка");

    // The cast to an unsigned index means that `source` must not be negative and must lie within
    // the bypass array.
    return slot.name() + utf8 (synth.bypass[static_cast<std::size_t> (source)] ? " · bypass" : " · включён");
}

String pluginFaultText (const AudioEngine& engine)
{
    // Indexed together with latencyFault, so the order must match the chain's source numbers. A
    // source added there needs a name here, or the loop passes over its fault.
    constexpr std::array sourceNames { "Микрофон", "Инструмент", "Клавиши" };

    // Only the first faulty source in this order is named. A changed latency is reported before
    // the general failure below, which names no source.
    for (std::size_t source = 0; source < sourceNames.size(); ++source)
        if (engine.synth.latencyFault[source])
            return utf8 (sourceNames[source])
                   + utf8 (": задержка плагина изменилась. Источник заглушён; откройте «Плагины» для перезапуска.");

    if (! engine.pluginFailed())
        return {};

    return utf8 ("Источник с неисправным плагином заглушён. В его окне «Плагины» доступен перезапуск; "
                 "остальные источники продолжают работать.");
}

String midiSoundText (const AudioEngine& engine)
{
    // Overrides the chosen sound, but only when both hold: a capture source is selected and the
    // synth is muted.
    if (isCaptureSource (engine.captureId()) && engine.controls.muteSynth)
        return utf8 ("MIDI-тембр заглушён: выбран захват воспроизведения, ноты передаются для занятий.");

    const auto& keys = engine.synth.slot (SynthChain::keys);

    switch (engine.synth.midiSound)
    {
        case MidiSound::sine: return utf8 ("Тестовый сигнал для настройки, не фортепиано");
        case MidiSound::organ: return utf8 ("Органное tutti · регистры 16′, 8′, 4′ и микстура");
        case MidiSound::plugin:
            return keys.loaded() ? keys.name() : utf8 ("Инструмент не загружен. Остановите звук → «Инструмент / VST».");
        // Leaves the switch instead of returning, because the piano's text depends on whether its
        // samples have loaded. Until then the loader's own status is shown.
        case MidiSound::piano: break;
    }

    return engine.synth.pianoLoaded()
               ? utf8 ("Salamander Grand Piano · Alexander Holm · CC BY 3.0 · стерео, sustain, velocity")
               : engine.synth.pianoStatus();
}

} // namespace corvane
