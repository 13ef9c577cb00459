#include "rtc/AudioPump.h"

#include "audio/MeetingAudioBridge.h"
#include "audio/dsp/Samples.h"
#include "core/Atomics.h"

#include <modules/audio_device/include/audio_device_defines.h>

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr int64_t nsPerUs = 1000;
constexpr int64_t nsPerMs = 1000 * nsPerUs;
constexpr int64_t blockDurationNs = musicBlock::durationMs * nsPerMs;
constexpr int64_t lateCycleGapUs = 5000;

// After a longer stall the queued audio is too old to be worth sending.
constexpr int64_t maxCycleGapNs = 40 * nsPerMs;

// Idle pulls that were missed are made up for, since their packets did arrive; but not those of a suspended machine.
constexpr int64_t maxIdleArrearsNs = 500 * nsPerMs;

// What the pump may be late by without the device running dry.
constexpr double playoutMarginSeconds = 0.00575;
constexpr int minPlayoutTargetFrames = 256;

// More than this would not leave the ring room for the next pulled block.
constexpr int maxBackToBackBlocks = 2;

// A 44.1 kHz device takes 160 ring frames at a time and makes 147 of them.
constexpr int conversionRingFrames = 160, conversionDeviceFrames = 147;

// The rings and the blocks, on top of the device's own latencies.
constexpr int captureDelayMs = 20;

constexpr size_t bytesPerFrame = musicBlock::channels * sizeof (int16_t);

int toRingFrames (int deviceFrames)
{
    return (deviceFrames * conversionRingFrames + conversionDeviceFrames - 1) / conversionDeviceFrames;
}

int16_t toPcm (float sample)
{
    return (int16_t) (withinFullScale (sample) * 32767.0f);
}

float fromPcm (int16_t sample)
{
    return sample / 32768.0f;
}
} // namespace

int playoutTargetFrames (double deviceRate, int deviceBlockSize, int backToBackFrames) noexcept
{
    const bool isResampled = deviceRate == MeetingAudioBridge::resampledRate;
    const auto rate = isResampled ? deviceRate : MeetingAudioBridge::meetingRate;
    const auto blockSize = std::clamp (deviceBlockSize, 1, MeetingAudioBridge::maxBlockSize);

    // A driver that runs several blocks back to back takes them all before the pump can look again.
    const auto taken = std::clamp (backToBackFrames, blockSize, maxBackToBackBlocks * blockSize);
    const auto target = std::max (minPlayoutTargetFrames, (int) std::ceil (rate * playoutMarginSeconds) + taken);

    return isResampled ? std::max (toRingFrames (target), toRingFrames (taken) + conversionRingFrames) : target;
}

AudioPump::AudioPump (MeetingAudioBridge& engineBridge, Clock clock) : bridge (engineBridge), nowNs (std::move (clock))
{
}

void AudioPump::setTransport (webrtc::AudioTransport* newTransport)
{
    const std::scoped_lock guard (transportLock);
    transport = newTransport;
}

void AudioPump::begin()
{
    previousStartNs = nowNs();
}

bool AudioPump::cycle()
{
    const auto startNs = nowNs();
    const auto gapNs = startNs - std::exchange (previousStartNs, startNs);
    const bool wasLive = isLive();

    if (wasLive)
        recordGap (gapNs);

    const std::scoped_lock guard (transportLock);
    const bool isSending = transport != nullptr && recording;

    if (gapNs > maxCycleGapNs || ! wasLive || ! isSending)
        discardCapture();

    if (transport != nullptr && playing && needsPlayout())
        pullPlayout();

    if (isSending && isLive() && bridge.captureRing.size() >= musicBlock::frames)
        pushCapture();

    if (wasLive)
        storeMax (bridge.pumpCycleMaxUs, (nowNs() - startNs) / nsPerUs);

    return wasLive;
}

bool AudioPump::isLive() const
{
    return bridge.isLive (nowNs());
}

bool AudioPump::isPlayoutCrossing() const
{
    return bridge.active && isLive();
}

void AudioPump::recordGap (int64_t gapNs)
{
    const auto gapUs = gapNs / nsPerUs;
    storeMax (bridge.pumpGapPeakUs, gapUs);
    storeMax (bridge.pumpGapMaxUs, gapUs);

    if (gapUs > lateCycleGapUs)
        ++bridge.pumpLateCycles;
}

bool AudioPump::needsPlayout()
{
    if (! isPlayoutCrossing())
        return isIdlePullDue();

    idlePullDeadlineNs = 0;
    const auto fill = (int) bridge.playoutRing.size() + bridge.playoutResamplerFill;
    return fill < playoutTargetFrames (bridge.deviceRate, bridge.deviceBlockSize, bridge.backToBackFrames);
}

// With no device to set the pace, the jitter buffers must still be drained at exactly real time: they shed a backlog
// at only 0.2 %. So each deadline follows from the last one, not from the always slightly late moment it was noticed.
bool AudioPump::isIdlePullDue()
{
    const auto now = nowNs();

    if (now < idlePullDeadlineNs)
        return false;

    if (idlePullDeadlineNs == 0 || now - idlePullDeadlineNs > maxIdleArrearsNs)
        idlePullDeadlineNs = now;

    idlePullDeadlineNs += blockDurationNs;
    return true;
}

void AudioPump::pullPlayout()
{
    block.fill (0);
    size_t samples = 0;
    int64_t elapsedMs = 0, ntpMs = 0;

    const auto startNs = nowNs();
    const auto error =
        transport->NeedMorePlayData (musicBlock::frames, bytesPerFrame, musicBlock::channels, musicBlock::sampleRateHz,
                                     block.data(), samples, &elapsedMs, &ntpMs);
    storeMax (bridge.playoutPullMaxUs, (nowNs() - startNs) / nsPerUs);

    if (error != 0 || samples != block.size())
        return;

    if (isPlayoutCrossing())
        writePlayout();
    else
        bridge.playoutDiscards += musicBlock::frames;

    ++bridge.playoutBlocks;
}

void AudioPump::writePlayout()
{
    const auto epoch = bridge.epoch.load();

    for (size_t i = 0; i < block.size(); i += musicBlock::channels)
        if (! bridge.playoutRing.push ({ fromPcm (block[i]), fromPcm (block[i + 1]), epoch }))
            ++bridge.playoutOverflows;
}

void AudioPump::pushCapture()
{
    const auto epoch = bridge.epoch.load();

    for (size_t i = 0; i < block.size(); i += musicBlock::channels)
    {
        const auto frame = bridge.captureRing.pop().value_or (BridgeFrame());
        block[i] = frame.epoch == epoch ? toPcm (frame.left) : 0;
        block[i + 1] = frame.epoch == epoch ? toPcm (frame.right) : 0;
    }

    ++bridge.captureBlocks;
    const auto delayMs = (uint32_t) (bridge.inputLatencyMs + bridge.outputLatencyMs + captureDelayMs);
    uint32_t newMicLevel = 0;

    const auto startNs = nowNs();
    transport->RecordedDataIsAvailable (block.data(), musicBlock::frames, bytesPerFrame, musicBlock::channels,
                                        musicBlock::sampleRateHz, delayMs,
                                        /* clockDrift */ 0,
                                        /* currentMicLevel */ 0,
                                        /* keyPressed */ false, newMicLevel);
    storeMax (bridge.capturePushMaxUs, (nowNs() - startNs) / nsPerUs);
}

void AudioPump::discardCapture()
{
    const auto frames = bridge.captureRing.size();
    bridge.captureRing.discard (frames);
    bridge.captureDiscards += frames;
}
} // namespace corvane
