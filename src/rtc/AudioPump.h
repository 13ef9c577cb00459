#pragma once

#include "core/SteadyClock.h"
#include "rtc/MusicBlock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace webrtc
{
class AudioTransport;
}

namespace corvane
{
class MeetingAudioBridge;

/** How many 48 kHz frames the pump keeps ahead of a sound device with this rate and block size, which may take
    `backToBackFrames` of its own frames at once (see MeetingAudioBridge::backToBackFrames); 0 means one block. */
int playoutTargetFrames (double deviceRate, int deviceBlockSize, int backToBackFrames = 0) noexcept;

/** Moves 10 ms blocks between libwebrtc's audio transport and the rings of the engine's bridge.
    One thread calls cycle() about once a millisecond; any thread may call the rest. */
class AudioPump
{
public:
    /** The steady clock, in nanoseconds. */
    using Clock = std::function<int64_t()>;

    explicit AudioPump (MeetingAudioBridge&, Clock = steadyNowNs);

    /** Waits for a running cycle, so a transport is never used once it has been replaced. Null is allowed. */
    void setTransport (webrtc::AudioTransport*);

    /** Before the first cycle of a run, so that the time spent stopped does not count as a stall. */
    void begin();

    /** Moves at most one block in each direction. Returns whether the meeting was live as the cycle began. */
    bool cycle();

    std::atomic<bool> playing { false };
    std::atomic<bool> recording { false };

private:
    bool isLive() const;
    bool isPlayoutCrossing() const;
    void recordGap (int64_t gapNs);
    bool isIdlePullDue();
    bool needsPlayout();
    void pullPlayout();
    void writePlayout();
    void pushCapture();
    void discardCapture();

    MeetingAudioBridge& bridge;
    const Clock nowNs;

    std::mutex transportLock;
    webrtc::AudioTransport* transport = nullptr;

    int64_t previousStartNs = 0;
    int64_t idlePullDeadlineNs = 0;
    std::array<int16_t, musicBlock::samples> block {};
};
} // namespace corvane
