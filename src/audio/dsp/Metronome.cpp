/*
 * Produces click samples, either free-running from the local settings or placed on the meeting's
 * time. `beginBlock` copies the shared state and works out when the block will be heard and where
 * the click may enter. `next` then gives one sample at a time, and `route` splits it into what is
 * played and a delayed reference. In shared mode each sample looks up the state that governs its
 * moment, so a change can fall inside a block.
 */
#include "audio/dsp/Metronome.h"

#include <utility>

namespace corvane
{
namespace
{
// The block clock's slew can put more than one sample's time between two blocks. A state that starts in that gap
// is still on time, and must not lose its first downbeat.
constexpr double startToleranceUs = 100.0;

Rhythm rhythmOf (const MetronomeState& state)
{
    return Rhythm::sanitised (state.bpm, state.numerator, state.denominator, state.pulse);
}

bool hasStarted (const MetronomeState& state, double heardUs)
{
    return heardUs >= (double) state.startUs;
}
} // namespace

void Metronome::prepare (double rate) noexcept
{
    sampleRate = rate;
    click.prepare (rate);
    clock.restartCounting();
    referenceDelay.set (ReferenceDelay::Path::none, 0, 0);
}

void Metronome::beginBlock (const MetronomeBlock& shared, const Block& block) noexcept
{
    meeting = shared;
    sharedMode = meeting.meetingMetronome || meeting.currentMetronome.playing || meeting.pendingMetronome.playing;
    muted = block.clickMuted;
    mutedRunId = block.clickMutedRunId;
    runId = 0;
    sampleIndex = 0;
    // Points into `meeting`, whose contents were just replaced, so an equal address would no
    // longer mean the same state.
    followed = nullptr;
    referencePath = ReferenceDelay::Path::none;

    if (sharedMode)
    {
        beginSharedBlock (block);
    }
    else
    {
        // Drops the offset and its hold as well, so a later shared block relies on fresh values
        // only.
        clock = {};
        alignment.reset();
        click.configure (block.localMetronome,
                         Rhythm::sanitised (block.bpm, block.numerator, block.denominator, block.pulse));
        clickPlaying = block.localMetronome;
    }

    if (referencePath == ReferenceDelay::Path::none)
        referenceDelay.set (referencePath, 0, 0);
}

float Metronome::next() noexcept
{
    return sharedMode ? nextShared() : click.nextFreeRunning();
}

Metronome::Routed Metronome::route (float sample) noexcept
{
    // Run id 0 stands for no run and never matches. The reference gets the sample even when the
    // click is muted.
    const auto silenced = muted || (runId > 0 && runId == mutedRunId);
    return { silenced ? 0.0f : sample, referenceDelay.process (sample) };
}

void Metronome::beginSharedBlock (const Block& block) noexcept
{
    const auto listener = block.meetingLive && meeting.rhythmRole == RhythmRole::listener;
    muted = muted || listener;

    const auto startUs = clock.beginBlock (meeting, block.nowUs, block.numSamples * 1.0e6 / sampleRate);

    if (! startUs)
    {
        // Once the time is back, a running click waits for a bar line again.
        alignment.reset();
        clickPlaying = false;
        return;
    }

    const auto outputLatencyMs = block.outputLatencySamples * 1000.0 / sampleRate + block.outputCalibrationMs;
    // With 480 samples of latency at 48 kHz and 2 ms of calibration, the block is heard 12,000 µs
    // after it starts.
    blockHeardUs = *startUs + outputLatencyMs * 1000.0;
    alignToBar (blockHeardUs);

    const auto& pending = meeting.pendingMetronome;
    clickPlaying = ! listener && blockHeardUs >= alignment->startUs
                   && (meeting.currentMetronome.playing || (pending.playing && hasStarted (pending, blockHeardUs)));

    if (meeting.rhythmRole == RhythmRole::performer)
        chooseReference (block, outputLatencyMs);
}

void Metronome::alignToBar (double heardUs) noexcept
{
    const auto& state = governingAt (heardUs);
    const auto newest = std::max (meeting.currentMetronome.revision, meeting.pendingMetronome.revision);

    // A state that was known before its start comes in on time. One that is already running waits for a bar line.
    if (alignment && ! (state.playing && state.revision > alignment->revision && hasStarted (state, heardUs)))
    {
        // Noting a pending revision before its start means it is no longer newer when it begins,
        // so it keeps the alignment.
        alignment->revision = newest;
        return;
    }

    const auto barUs = rhythmOf (state).barUs();
    // With bars of 2 s, 4.5 s after the start gives ceil (2.25) = 3, so the click enters at 6 s; a
    // moment exactly on a bar line enters at once.
    const auto nextBarUs = std::ceil ((heardUs - (double) state.startUs) / barUs) * barUs + (double) state.startUs;
    alignment = Alignment { state.playing ? nextBarUs : heardUs, newest };
}

void Metronome::chooseReference (const Block& block, double outputLatencyMs) noexcept
{
    const auto playingLatencyMs = block.instrumentAudible ? block.instrumentLatencyMs : block.midiLatencyMs;
    // An audible voice goes before the instrument; with neither audible, the MIDI latency counts.
    const auto roundTripMs = outputLatencyMs + (block.voiceAudible ? block.voiceLatencyMs : playingLatencyMs);

    referencePath = block.voiceAudible ? ReferenceDelay::Path::voice : ReferenceDelay::Path::instrument;
    referenceSamples =
        (int) clampFinite<double> (roundTripMs * sampleRate / 1000.0, 0, ReferenceDelay::maxDelaySamples, 0);
}

const MetronomeState& Metronome::governingAt (double heardUs) const noexcept
{
    const auto& current = meeting.currentMetronome;
    const auto& pending = meeting.pendingMetronome;
    return pending.revision > current.revision && hasStarted (pending, heardUs) ? pending : current;
}

void Metronome::follow (const MetronomeState& state, double heardUs) noexcept
{
    const auto blockBegins = std::exchange (followed, &state) == nullptr;
    const auto previousRun = std::exchange (runId, state.playing ? state.runId : 0);

    const auto rhythm = rhythmOf (state);
    followedBpm = rhythm.bpm;
    click.configure (state.playing && alignment.has_value(), rhythm);

    // A state first met 100 µs or more after its start, about five samples at 48 kHz, is not cued.
    if (std::exchange (followedRevision, state.revision) != state.revision
        && heardUs - (double) state.startUs < startToleranceUs)
        click.cue (state.revision);

    if (referencePath != ReferenceDelay::Path::none && (blockBegins || runId != previousRun))
        referenceDelay.set (referencePath, runId, referenceSamples);
}

float Metronome::nextShared() noexcept
{
    // Multiplied out from the index, so rounding does not add up over a block.
    const auto heardUs = blockHeardUs + sampleIndex++ * 1.0e6 / sampleRate;
    const auto& state = governingAt (heardUs);

    if (&state != followed)
        follow (state, heardUs);

    // The position is in beats: 250,000 µs at 120 bpm is 0.5. The click is advanced even while the
    // alignment keeps the output silent.
    const auto sample = click.next ((heardUs - (double) state.startUs) * followedBpm / 60.0e6, state.revision);
    return alignment && heardUs >= alignment->startUs ? sample : 0.0f;
}

} // namespace corvane
