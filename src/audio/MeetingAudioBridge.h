#pragma once

#include "audio/MetronomeBlock.h"
#include "core/SeqLock.h"
#include "core/SpscRing.h"
#include "core/SteadyClock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace corvane
{
/** One stereo frame at 48 kHz, stamped with the bridge's epoch at the time it was written. */
struct BridgeFrame
{
    float left = 0.0f;
    float right = 0.0f;
    std::uint64_t epoch = 0;
};

constexpr std::size_t midiKeyCount = 128;

/** Per MIDI key, the highest velocity sounding on any channel; 0 for a silent key. */
using HeldVelocities = std::array<std::uint8_t, midiKeyCount>;

/** The whole interface between the audio engine and a meeting. It belongs to the engine and outlives every meeting.

    Nothing here locks or waits. Each field has one writer, named by the heading above it; anyone may read.
    Both rings always carry 48 kHz: a 44.1 kHz device is converted on the audio thread. Trouble is never reported,
    only counted, and the counters grow for the life of the engine. */
class MeetingAudioBridge
{
public:
    static constexpr std::size_t ringFrames = 2048;
    static constexpr double meetingRate = 48000.0;
    /** The one other device rate that a meeting can use. */
    static constexpr double resampledRate = 44100.0;
    static constexpr int maxBlockSize = 512;

    using Ring = SpscRing<BridgeFrame, ringFrames>;
    using Counter = std::atomic<std::int64_t>;

    MeetingAudioBridge();
    ~MeetingAudioBridge();

    /** Whether a device running in this format can take part in a meeting. */
    static constexpr bool supportsFormat (double rate, int blockSize) noexcept
    {
        return (rate == meetingRate || rate == resampledRate) && blockSize <= maxBlockSize;
    }

    /** Any thread. Audio crosses only while this holds, so it stops when the lease ends even if the meeting hangs. */
    bool isLive (std::int64_t nowNs = steadyNowNs()) const noexcept { return live && nowNs < leaseDeadlineNs; }

    // ---- The engine's side ----

    /** Any thread. The device has stopped or is unusable; whatever the rings still hold becomes stale. */
    void deactivate() noexcept;

    /** Any thread. What the 44.1 kHz conversion adds to either direction; 0 at any other device rate. */
    double conversionDelayMs() const noexcept;

    /** Audio thread, once before each block's frames. Returns whether the meeting is live for this block. */
    bool beginBlock (std::int64_t nowNs) noexcept;

    /** Audio thread. Hands over one frame of the network mix, at the device's rate. */
    void send (float left, float right) noexcept;

    /** Audio thread. Takes one frame of the meeting's sound at the device's rate; silence when there is none.
        Call it for every frame, live or not, so that nothing stale piles up. */
    BridgeFrame receive() noexcept;

    /** Audio thread. Stamps `noteOnCount` and `noteOnTimeUs` of a key. */
    void noteStruck (std::size_t key, std::int64_t nowUs) noexcept;

    // ---- Between the audio thread and the audio pump ----

    /** The network mix. The audio thread writes, the pump reads. */
    Ring captureRing;
    /** The other participants. The pump writes, the audio thread reads. */
    Ring playoutRing;

    /** Incremented by either side whenever the stream changes its meaning. Frames of another epoch are never heard. */
    std::atomic<std::uint64_t> epoch { 0 };
    /** Playout frames thrown away by either side: stale, too late, or pulled while audio did not cross. */
    Counter playoutDiscards { 0 };

    // ---- Written by the meeting thread ----

    /** Set at admission, after `leaseDeadlineNs` and `epoch`. Readers want isLive(). */
    std::atomic<bool> live { false };
    std::atomic<std::int64_t> leaseDeadlineNs { 0 };

    // ---- Written by the meeting's service tick, and reset to the default at teardown ----

    SeqLock<MetronomeBlock> metronome;

    // ---- Written by the engine ----

    /** Cleared when the device stops or its format is refused. */
    std::atomic<bool> active { true };
    std::atomic<double> deviceRate { meetingRate };
    std::atomic<int> deviceBlockSize { 128 };
    /** The slowest source's path into the network mix, and the way from the playout ring to the ears. */
    std::atomic<int> inputLatencyMs { 0 }, outputLatencyMs { 0 };

    /** 48 kHz frames taken from the playout ring but not yet played; part of the fill that the pump keeps up. */
    std::atomic<int> playoutResamplerFill { 0 };
    Counter captureOverflows { 0 };
    /** 48 kHz frames that were missing once playout had begun to flow. */
    Counter playoutUnderruns { 0 };
    /** The longest pause between two live blocks: ever, and since the diagnostics last exchanged it for 0. */
    Counter callbackGapPeakUs { 0 }, callbackGapMaxUs { 0 };
    /** Device frames of the longest run of blocks that followed each other without a pause, over the last second or
        two. A driver that is woken once for several blocks, as a sound server may do, takes them all at once. */
    std::atomic<int> backToBackFrames { 0 };

    /** The peak of the network mix in the last block. */
    std::atomic<float> sendLevel { 0.0f };
    SeqLock<HeldVelocities> heldVelocity;
    /** Per key, the note-ons so far. It wraps to 1, as 0 means "never struck". */
    std::array<std::atomic<std::uint32_t>, midiKeyCount> noteOnCount {};
    /** Per key, the steady-clock time of the last note-on. */
    std::array<std::atomic<std::int64_t>, midiKeyCount> noteOnTimeUs {};

    // ---- Written by the audio pump ----

    Counter playoutOverflows { 0 }, captureDiscards { 0 };
    /** 10 ms blocks handed to and pulled from the transport. */
    Counter captureBlocks { 0 }, playoutBlocks { 0 };
    /** The longest pause between two live cycles: ever, and since the diagnostics last exchanged it for 0. */
    Counter pumpGapPeakUs { 0 }, pumpGapMaxUs { 0 };
    Counter pumpWaitMaxUs { 0 }, pumpCycleMaxUs { 0 }, playoutPullMaxUs { 0 }, capturePushMaxUs { 0 };
    Counter pumpLateCycles { 0 };

private:
    struct Resamplers;

    std::uint64_t followEpoch() noexcept;
    void resetResamplers() noexcept;
    void pushCapture (float left, float right, std::uint64_t currentEpoch) noexcept;
    BridgeFrame takePlayout (std::uint64_t currentEpoch) noexcept;
    BridgeFrame receiveResampled (std::uint64_t currentEpoch) noexcept;
    bool convertPlayoutBlock (std::uint64_t currentEpoch) noexcept;
    void followBackToBackRuns (std::int64_t nowNs, std::int64_t gapNs) noexcept;

    // The audio thread's own.
    std::unique_ptr<Resamplers> resamplers;
    std::uint64_t sendEpoch = 0;
    std::int64_t lastCallbackNs = 0;
    bool callbackLive = false;
    bool playoutFlowing = false;
    int runFrames = 0, runPeak = 0, previousRunPeak = 0;
    std::int64_t runWindowStartNs = 0;
};
} // namespace corvane
