/*
 * Turns the state of the audio engine, camera and meeting into records for the diagnostics log.
 * begin() takes a baseline of the running counters, notePeak() gathers levels between records, and
 * record() writes one entry per source, then starts the next interval. Counters are read together
 * as one array and reduced to growth, while the gap maxima are cleared as they are read. A record
 * therefore uses up what it reports, and its helpers can't be called a second time for the same
 * interval.
 */
#include "main/MeetingMetrics.h"

#include "core/Json.h"
#include "main/controls/MixerControls.h"
#include "ui/EngineView.h"

namespace corvane
{
namespace
{

using juce::var;

// juce::var has constructors for int and int64 but none for unsigned types, which would be
// ambiguous, so counters are widened to int64 first.
var count (std::integral auto value)
{
    return static_cast<juce::int64> (value);
}

double takeMilliseconds (MeetingAudioBridge::Counter& microseconds)
{
    // Reading and clearing are one step, so a maximum stored between the two can't be lost. 2500
    // microseconds become 2.5, and the next call starts from 0.
    return static_cast<double> (microseconds.exchange (0)) / 1000.0;
}

// The var must already hold an object, since getDynamicObject() gives null for any other kind.
// Setting a name that exists replaces its value.
void add (var& fields, std::initializer_list<std::pair<const char*, var>> more)
{
    for (const auto& [name, value] : more)
        fields.getDynamicObject()->setProperty (name, value);
}

void addPluginFields (var& fields, const AudioEngine& engine, int source)
{
    const auto& slot = engine.synth.slot (source);
    const auto index = static_cast<std::size_t> (source);
    const auto loaded = slot.loaded();
    const auto host = slot.diagnostics();

    // Latency is divided by the sample rate, so 480 at 48000 gives 10 ms. The lower limit of 1.0
    // keeps the division valid while the engine reports a rate of 0. The failure code and missed
    // frames are written as 0 without a loaded plugin, and the exit code stays void until it is
    // known, so that it can't be mistaken for a real exit code of 0.
    add (fields, { { "pluginEnabled", loaded },
                   { "bypass", engine.synth.bypass[index].load() },
                   { "durationMs", engine.synth.latency[index] * 1000.0 / std::max (1.0, engine.sampleRate()) },
                   { "code", loaded ? static_cast<int> (slot.failure()) : 0 },
                   { "pluginMissedFrames", count (loaded ? slot.lateFrames() : 0) },
                   { "pluginIsolated", loaded && ! slot.runsInProcess() },
                   { "pluginPhase", static_cast<int> (host.lastEvent) },
                   { "pluginReason", static_cast<int> (host.reason) },
                   { "pluginExitKnown", host.exitKnown },
                   { "pluginExitCode", host.exitKnown ? var (host.exitCode) : var() },
                   { "pluginFailures", count (host.events) },
                   { "pluginRestarts", count (host.restarts) },
                   { "pluginTimeouts", count (host.timeouts) },
                   { "pluginLateBlocks", count (host.lateBlocks) },
                   { "pluginControlMs", host.lastCommandMs },
                   { "pluginFailureMs", host.eventMs } });
}

} // namespace

MeetingMetrics::MeetingMetrics (AudioEngine& audioEngine, const VideoDeliveryCounters& cameraCounters,
                                DiagnosticLog& diagnosticLog)
    : engine (audioEngine), camera (cameraCounters), log (diagnosticLog)
{
}

void MeetingMetrics::begin()
{
    counterEpoch = 0;
    // The counters themselves keep running. Only this starting point moves, so the first record
    // covers the time since begin().
    countersBaseline = readCounters();
    peakSinceLastRecord = {};
    engine.bridge.pumpGapMaxUs = 0;
    engine.bridge.callbackGapMaxUs = 0;
}

void MeetingMetrics::notePeak (std::size_t stage, float peak)
{
    // Keeps the loudest of the readings between two records: 0.2, 0.7 and 0.4 leave 0.7.
    peakSinceLastRecord[stage] = std::max (peakSinceLastRecord[stage], peak);
}

void MeetingMetrics::record (std::uint64_t session, const MeetingSession::Snapshot& snapshot, WindowState window)
{
    const auto write = [&] (const var& fields) { log.record (session, DiagnosticLog::Event::metrics, fields); };
    // Called once per record and shared by the capture and camera entries, because it moves the
    // baseline. A second call would report only the growth since the first.
    const auto increments = takeIncrements();

    write (captureFields (increments));
    write (voiceFields());

    if (isCaptureSource (engine.captureId()))
        write (makeJsonObject ({ { "source", "instrument" },
                                 { "available", isInstrumentAvailable (engine) },
                                 { "frames", count (engine.capturedFrames()) },
                                 { "muted", engine.controls.muteInstrument.load() } }));

    write (makeJsonObject ({ { "source", "camera" },
                             { "cameraEnabled", window.cameraOpen },
                             { "cameraVisible", window.galleryVisible },
                             { "frames", increments[cameraFrames] },
                             { "storedFrames", increments[storedFrames] },
                             { "presentedFrames", increments[presentedFrames] } }));

    log.record (session, DiagnosticLog::Event::connection, connectionFields (snapshot, window.relayOnly));

    for (const auto stage :
         { GainStage::voice, GainStage::instrument, GainStage::synth, GainStage::output, GainStage::click })
        write (stageFields (stage));

    // Cleared only after the loop, as stageFields() reads these peaks.
    peakSinceLastRecord = {};
}

// The order of the values must match the Counter enum, whose names are used as indexes into the
// result. A new counter needs a place in both. Overflows and discards are added up as one number
// of drops.
MeetingMetrics::Counters MeetingMetrics::readCounters() const
{
    const auto& bridge = engine.bridge;

    return { bridge.captureOverflows + bridge.captureDiscards,
             bridge.playoutOverflows + bridge.playoutDiscards,
             bridge.playoutUnderruns,
             bridge.captureBlocks,
             bridge.playoutBlocks,
             engine.meters.clipCount,
             camera.frames,
             camera.storedFrames,
             camera.presentedFrames };
}

MeetingMetrics::Counters MeetingMetrics::takeIncrements()
{
    auto values = readCounters();
    // The new readings become the baseline before the subtraction below changes values, so the
    // baseline holds running totals and not growth.
    const auto before = std::exchange (countersBaseline, values);

    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // A counter below its baseline has started again, and its value is then already the
        // growth. With 500 before and 20 now, 20 is reported and the epoch rises. With 500 and
        // 530, the result is 30. The epoch rises once for each counter that fell, so one record
        // can raise it by more than one.
        if (values[i] < before[i])
            ++counterEpoch;
        else
            values[i] -= before[i];
    }

    return values;
}

// Not const in effect either: takeMilliseconds() clears both gap maxima, so each call ends their
// interval.
var MeetingMetrics::captureFields (const Counters& increments)
{
    return makeJsonObject ({ { "source", "capture" },
                             { "rate", engine.sampleRate() },
                             { "networkRate", static_cast<int> (MeetingAudioBridge::meetingRate) },
                             { "buffer", engine.blockSize() },
                             { "captureRunning", engine.started() },
                             { "captureDrops", increments[captureDrops] },
                             { "playoutDrops", increments[playoutDrops] },
                             { "underruns", increments[underruns] },
                             { "captureBlocks", increments[captureBlocks] },
                             { "playoutBlocks", increments[playoutBlocks] },
                             { "epoch", counterEpoch },
                             { "pumpGapMs", takeMilliseconds (engine.bridge.pumpGapMaxUs) },
                             { "hardwareGapMs", takeMilliseconds (engine.bridge.callbackGapMaxUs) },
                             { "dspLoad", engine.meters.cpuLoad.load() },
                             { "clipping", increments[clips] },
                             { "resampling", engine.sampleRate() == MeetingAudioBridge::resampledRate } });
}

var MeetingMetrics::voiceFields() const
{
    // A separate microphone runs at its own rate, which may differ from the engine's. A rate of 0
    // is reported as it is but doesn't count as resampling.
    const auto rate = engine.separateMicrophone() ? engine.microphoneRate() : engine.sampleRate();

    return makeJsonObject ({ { "source", "voice" },
                             { "rate", rate },
                             { "available", isVoiceAvailable (engine) },
                             { "resampling", rate > 0.0 && rate != engine.sampleRate() } });
}

// The clock correction is what is still to be applied: a target of 1500 microseconds with 500
// applied gives 1.0 ms.
var MeetingMetrics::connectionFields (const MeetingSession::Snapshot& snapshot, bool relayOnly) const
{
    return makeJsonObject (
        { { "connected", snapshot.live },
          { "host", snapshot.host },
          { "rttMs", snapshot.rttMs },
          { "clockReady", snapshot.clockReady },
          { "clockErrorMs", snapshot.clockErrorMs },
          { "httpFailures", count (snapshot.httpFailures) },
          { "httpRequests", count (snapshot.httpRequests) },
          { "metroPlaying", snapshot.current.playing },
          { "metroAudible", engine.meters.clickPlaying.load() },
          { "forceRelay", relayOnly },
          { "clockCorrectionMs", (snapshot.clockTargetOffsetUs - snapshot.clockAppliedOffsetUs) / 1000.0 },
          { "inputDelayMs", engine.bridge.inputLatencyMs.load() },
          { "outputDelayMs", engine.bridge.outputLatencyMs.load() },
          { "calibrationMs", engine.controls.outputCalibrationMs.load() } });
}

var MeetingMetrics::stageFields (std::size_t stage) const
{
    constexpr std::array sourceNames { "voice", "instrument", "output", "midi", "metronome" };
    constexpr std::array modeNames { "manual", "calibration", "continuous" };

    const StageTaps taps (engine, stage);
    const auto& autoGain = engine.controls.autoGain[stage];
    // The mode is used as an index into modeNames, so it is held to the three entries there.
    const auto mode = std::clamp (static_cast<int> (autoGain.mode.load()), 0, 2);
    // Silence is written as -100 dB, and a linear peak of 0.5 as about -6 dB. The gain below has
    // its own floor of -60 dB.
    const auto peakDb = juce::Decibels::gainToDecibels (peakSinceLastRecord[stage], -100.0f);

    auto fields =
        makeJsonObject ({ { "source", sourceNames[stage] },
                          { "gainDb", juce::Decibels::gainToDecibels (engine.controls.gain (stage).load(), -60.0f) },
                          { "gainMode", modeNames[static_cast<std::size_t> (mode)] },
                          { "targetDb", autoGain.targetDb.load() },
                          { "peakDb", taps.peak != nullptr ? var (peakDb) : var() } });

    // The gate pointer stands for the whole group: gateGain and mute are used without a test of
    // their own, so StageTaps must set them whenever it sets gate.
    if (taps.gate != nullptr)
        add (fields, { { "gateEnabled", taps.gate->enabled.load() },
                       { "lookahead", taps.gate->lookahead.load() },
                       { "gateGain", taps.gateGain->load() },
                       { "muted", taps.mute->load() } });

    // This tests whether there is a source at all, so source number 0 also gets its plugin fields.
    if (const auto source = pluginSource (stage))
        addPluginFields (fields, engine, *source);

    return fields;
}

} // namespace corvane
