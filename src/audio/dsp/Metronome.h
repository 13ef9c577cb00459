#pragma once

#include "audio/MetronomeBlock.h"
#include "audio/dsp/MeetingClock.h"
#include "audio/dsp/MetronomeClick.h"
#include "audio/dsp/ReferenceDelay.h"

#include <cstdint>
#include <optional>

namespace corvane
{

/** The click, by the user's own tempo or by the meeting's.

    In a meeting everybody works out the same grid on the meeting's clock and plays ahead of it by their own output
    latency, so that all hear a tick at the same moment. In a rhythm check only the performer hears the local click;
    the others hear a reference click that travels with the performer's sound.

    Audio thread only, and nothing allocates after construction. Each block is

        metronome.beginBlock (shared, block);
        for (each sample)
        {
            const auto click = metronome.next();
            const auto [heard, reference] = metronome.route (click * gain);
        }
*/
class Metronome
{
public:
    /** What the engine knows when a block begins. */
    struct Block
    {
        std::int64_t nowUs = 0; ///< steady clock
        int numSamples = 0;
        int outputLatencySamples = 0;
        double outputCalibrationMs = 0.0;
        bool meetingLive = false;

        // The user's own metronome, which plays unless the meeting's governs. Any values will do.
        bool localMetronome = false;
        double bpm = 120.0;
        int numerator = 4, denominator = 4, pulse = 1;

        bool clickMuted = false;
        std::int64_t clickMutedRunId = 0;

        // The reference click keeps time with the first of these that the others can hear.
        bool voiceAudible = false, instrumentAudible = false; ///< available and not muted
        double voiceLatencyMs = 0.0, instrumentLatencyMs = 0.0, midiLatencyMs = 0.0;
    };

    struct Routed
    {
        float heard;     ///< for the headphones
        float reference; ///< for the network mix; 0 unless this participant performs in a rhythm check
    };

    /** When the device starts. */
    void prepare (double rate) noexcept;

    /** `shared` is the latest consistent copy of what the meeting has published. */
    void beginBlock (const MetronomeBlock& shared, const Block&) noexcept;

    /** The click's next sample, before its gain. */
    float next() noexcept;

    /** Once after each `next`, with that sample after its gain. */
    Routed route (float click) noexcept;

    /** Whether a click runs for this participant in this block, muted or not. */
    bool playing() const noexcept { return clickPlaying; }

    /** Within the bar, from 0. */
    int beat() const noexcept { return click.beat(); }

private:
    /** Where the click may begin, and the newest revision that this was worked out for. */
    struct Alignment
    {
        double startUs;
        std::int64_t revision;
    };

    void beginSharedBlock (const Block&) noexcept;
    void alignToBar (double heardUs) noexcept;
    void chooseReference (const Block&, double outputLatencyMs) noexcept;
    const MetronomeState& governingAt (double heardUs) const noexcept;
    void follow (const MetronomeState&, double heardUs) noexcept;
    float nextShared() noexcept;

    double sampleRate = defaultProcessingRate;
    MetronomeClick click;
    MeetingClock clock;
    ReferenceDelay referenceDelay;
    std::int64_t followedRevision = 0;
    std::optional<Alignment> alignment; ///< empty unless the meeting's clock is usable

    // Of the current block
    MetronomeBlock meeting;
    bool sharedMode = false, clickPlaying = false, muted = false;
    std::int64_t mutedRunId = 0, runId = 0;
    double blockHeardUs = 0.0;
    int sampleIndex = 0;
    const MetronomeState* followed = nullptr;
    double followedBpm = 120.0;
    ReferenceDelay::Path referencePath = ReferenceDelay::Path::none;
    int referenceSamples = 0;
};

} // namespace corvane
