#pragma once

#include "audio/AudioControls.h"
#include "audio/MeetingAudioBridge.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane
{
/** Everything the audio thread publishes for the user interface, once per block. Any thread. Levels are linear. */
struct AudioMeters
{
    /** A level from which a sample counts as clipped. */
    static constexpr float clipLevel = 0.999f;

    /** By `GainStage`. */
    std::array<std::atomic<AutoGainPhase>, GainStage::count> autoGainPhase {};
    std::array<std::atomic<float>, GainStage::count> autoGainSecondsLeft {};

    /** After processing. Only ever raised here: the reader exchanges them for 0 and false. */
    std::atomic<float> voicePeak { 0.0f }, instrumentPeak { 0.0f }, outputPeak { 0.0f }, synthPeak { 0.0f };
    std::atomic<bool> voiceClip { false }, instrumentClip { false }, outputClip { false }, synthClip { false };

    std::atomic<float> voiceGateGain { 1.0f }, instrumentGateGain { 1.0f };
    std::atomic<float> voiceGateThresholdDb { -45.0f }, instrumentGateThresholdDb { -45.0f };
    std::atomic<float> voiceGateFloorDb { -57.0f }, instrumentGateFloorDb { -57.0f };

    /** Peaks that decay from block to block, before and after each stage. */
    std::atomic<float> voiceInputLevel { 0.0f }, voiceLevel { 0.0f };
    std::atomic<float> instrumentInputLevel { 0.0f }, instrumentLevel { 0.0f };
    std::atomic<float> synthInputLevel { 0.0f }, synthLevel { 0.0f };
    std::atomic<float> clickInputLevel { 0.0f }, clickLevel { 0.0f };
    std::atomic<float> outputPreGainLevel { 0.0f }, outputLevel { 0.0f };
    std::atomic<float> networkLevel { 0.0f };

    /** Something clipped since the user last cleared the flag, and in how many blocks ever. */
    std::atomic<bool> clipAny { false };
    std::atomic<std::int64_t> clipCount { 0 };

    /** The last block's processing time as a share of its duration. */
    std::atomic<float> cpuLoad { 0.0f };

    std::atomic<bool> clickPlaying { false };
    /** Within the bar, from 0. */
    std::atomic<int> beat { 0 };

    /** Per MIDI key, non-zero while it should be shown as pressed. */
    std::array<std::atomic<std::uint8_t>, midiKeyCount> notes {};

    /** Zeroes the four peaks and their clip flags. */
    void clearPeaks() noexcept;

    /** Back to what silence reads, for audio that has stopped. */
    void clear() noexcept;
};
} // namespace corvane
