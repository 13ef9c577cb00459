/*
 * Carries stereo sound between the device's callback and two rings, captureRing and playoutRing.
 * If deviceRate equals resampledRate, blocks of 147 device frames become 160 meeting frames and
 * the other way round; otherwise frames pass one by one. beginBlock belongs before the block's
 * frames, as it settles whether the bridge is live, discards sound that a stall has aged and
 * measures callbacks that come in bursts. Frames carry an epoch: when it rises, the next send or
 * receive resets the converters, and queued playout from another epoch is dropped.
 */
#include "audio/MeetingAudioBridge.h"

#include "audio/dsp/FixedSincBlock.h"
#include "audio/dsp/Samples.h"
#include "core/Atomics.h"

#include <algorithm>

namespace corvane
{
namespace
{
// The shortest stretch of time that is a whole number of frames at both rates.
constexpr std::size_t deviceFrames = 147, meetingFrames = 160;

// Half the resampler's kernel.
constexpr double conversionDelayFrames = 16.0;

// After a longer stall of the driver the queued sound is too old to be worth hearing.
constexpr std::int64_t maxCallbackGapNs = 40'000'000;

// A block that begins within half a block's time of the one before it was not paced by the device's clock.
constexpr double backToBackGapInBlocks = 0.5;

// Runs are remembered over the last one to two of these, so that a single late block does not count for long.
constexpr std::int64_t runWindowNs = 1'000'000'000;

/** Both channels of one direction. */
template <std::size_t In, std::size_t Out>
struct StereoConverter
{
    std::array<float, In> leftIn {}, rightIn {};
    std::array<float, Out> leftOut {}, rightOut {};
    FixedSincBlock<In, Out> left, right;

    void convert() noexcept
    {
        left.process (leftIn, leftOut);
        right.process (rightIn, rightOut);
    }

    void flush() noexcept
    {
        left.flush();
        right.flush();
    }
};
} // namespace

struct MeetingAudioBridge::Resamplers
{
    StereoConverter<deviceFrames, meetingFrames> send;
    std::size_t sendBlockFill = 0;

    StereoConverter<meetingFrames, deviceFrames> playout;
    // An index at the end of the block means that nothing is left to play, so the first frame
    // asked for triggers a conversion.
    std::size_t playoutBlockIndex = deviceFrames;
    bool playoutBlockValid = false;
    /** A missing device frame is 160/147 of a meeting frame; this keeps the fraction. */
    std::size_t underrunRemainder = 0;
};

MeetingAudioBridge::MeetingAudioBridge() : resamplers (std::make_unique<Resamplers>()) {}

MeetingAudioBridge::~MeetingAudioBridge() = default;

void MeetingAudioBridge::deactivate() noexcept
{
    active = false;
    // Playout still queued bears an older epoch, so takePlayout drops it instead of playing it
    // after a restart.
    ++epoch;
}

double MeetingAudioBridge::conversionDelayMs() const noexcept
{
    return deviceRate == resampledRate ? conversionDelayFrames * 1000.0 / resampledRate : 0.0;
}

bool MeetingAudioBridge::beginBlock (std::int64_t nowNs) noexcept
{
    const bool liveNow = isLive (nowNs);
    const auto gapNs = nowNs - lastCallbackNs;

    // Only a gap between two live blocks counts, so a pause does not show up as a late callback.
    if (liveNow && callbackLive)
    {
        storeMax (callbackGapPeakUs, gapNs / 1000);
        storeMax (callbackGapMaxUs, gapNs / 1000);
    }

    if (! liveNow)
    {
        playoutFlowing = false;

        // Raised on the change from live to not live alone, not again in each block that follows.
        if (callbackLive)
            ++epoch;
    }

    followBackToBackRuns (nowNs, gapNs);

    if (lastCallbackNs != 0 && gapNs > maxCallbackGapNs)
    {
        const auto stale = playoutRing.size();
        playoutRing.discard (stale);
        playoutDiscards += stale;
        resetResamplers();
    }

    lastCallbackNs = nowNs;
    callbackLive = liveNow;
    return liveNow;
}

void MeetingAudioBridge::followBackToBackRuns (std::int64_t nowNs, std::int64_t gapNs) noexcept
{
    const int blockSize = deviceBlockSize;
    const double rate = deviceRate;
    // At 48000 Hz a block of 480 frames lasts 10 ms, so a callback less than 5 ms after the last
    // one continues the run. Three in quick succession make runFrames 1440.
    const auto backToBackGapNs = rate > 0.0 ? (std::int64_t) (backToBackGapInBlocks * blockSize * 1.0e9 / rate) : 0;
    const bool continuesRun = lastCallbackNs != 0 && gapNs < backToBackGapNs;
    runFrames = continuesRun ? std::min (runFrames + blockSize, (int) ringFrames) : blockSize;
    runPeak = std::max (runPeak, runFrames);

    if (nowNs - runWindowStartNs >= runWindowNs)
    {
        // The new window starts from the run still in progress, so a burst that crosses the border
        // is not cut short.
        previousRunPeak = std::exchange (runPeak, runFrames);
        runWindowStartNs = nowNs;
    }

    backToBackFrames.store (std::max (runPeak, previousRunPeak), std::memory_order_relaxed);
}

void MeetingAudioBridge::send (float left, float right) noexcept
{
    const auto currentEpoch = followEpoch();

    if (deviceRate != resampledRate)
        return pushCapture (left, right, currentEpoch);

    auto& converter = resamplers->send;
    auto& fill = resamplers->sendBlockFill;
    converter.leftIn[fill] = withinFullScale (left);
    converter.rightIn[fill] = withinFullScale (right);

    // Frames wait here until a block is full, so the capture ring receives nothing for 146 calls
    // and then 160 frames at once.
    if (++fill < deviceFrames)
        return;

    fill = 0;
    converter.convert();

    for (std::size_t i = 0; i < meetingFrames; ++i)
        pushCapture (converter.leftOut[i], converter.rightOut[i], currentEpoch);
}

BridgeFrame MeetingAudioBridge::receive() noexcept
{
    const auto currentEpoch = followEpoch();
    return deviceRate == resampledRate ? receiveResampled (currentEpoch) : takePlayout (currentEpoch);
}

void MeetingAudioBridge::noteStruck (std::size_t key, std::int64_t nowUs) noexcept
{
    // If the unsigned sum wraps to 0, the count goes on from 1.
    noteOnCount[key] = std::max (noteOnCount[key] + 1u, 1u);
    noteOnTimeUs[key] = nowUs;
}

std::uint64_t MeetingAudioBridge::followEpoch() noexcept
{
    const auto currentEpoch = epoch.load();

    // send and receive both come through here, and whichever is first in a new epoch does the
    // reset. The value loaded above serves the whole call, even if another thread raises the epoch
    // meanwhile.
    if (std::exchange (sendEpoch, currentEpoch) != currentEpoch)
        resetResamplers();

    return currentEpoch;
}

void MeetingAudioBridge::resetResamplers() noexcept
{
    resamplers->send.flush();
    resamplers->sendBlockFill = 0;
    resamplers->playout.flush();
    resamplers->playoutBlockIndex = deviceFrames;
    resamplers->playoutBlockValid = false;
    resamplers->underrunRemainder = 0;
    playoutResamplerFill = 0;
    playoutFlowing = false;
}

void MeetingAudioBridge::pushCapture (float left, float right, std::uint64_t currentEpoch) noexcept
{
    if (! captureRing.push ({ withinFullScale (left), withinFullScale (right), currentEpoch }))
        ++captureOverflows;
}

BridgeFrame MeetingAudioBridge::takePlayout (std::uint64_t currentEpoch) noexcept
{
    const auto frame = playoutRing.pop();

    if (frame && frame->epoch == currentEpoch)
    {
        playoutFlowing = true;
        return *frame;
    }

    // A stale frame is a discard, not an underrun. An empty ring counts as an underrun only after
    // a current frame has played, so the wait for the first sound is not held against it.
    if (frame)
        ++playoutDiscards;
    else if (callbackLive && playoutFlowing)
        ++playoutUnderruns;

    return {};
}

BridgeFrame MeetingAudioBridge::receiveResampled (std::uint64_t currentEpoch) noexcept
{
    if (resamplers->playoutBlockIndex == deviceFrames && ! convertPlayoutBlock (currentEpoch))
        return {};

    const auto index = resamplers->playoutBlockIndex++;
    const auto unplayed = deviceFrames - resamplers->playoutBlockIndex;
    // Rounded up to whole meeting frames: with 146 device frames unplayed this gives 159, with one
    // it gives 2, with none 0.
    playoutResamplerFill.store ((int) ((unplayed * meetingFrames + deviceFrames - 1) / deviceFrames),
                                std::memory_order_relaxed);

    const auto& converter = resamplers->playout;
    return { withinFullScale (converter.leftOut[index]), withinFullScale (converter.rightOut[index]), currentEpoch };
}

bool MeetingAudioBridge::convertPlayoutBlock (std::uint64_t currentEpoch) noexcept
{
    auto& converter = resamplers->playout;

    if (playoutRing.size() < meetingFrames)
    {
        // What follows the gap does not continue what the kernel still holds.
        if (std::exchange (resamplers->playoutBlockValid, false))
            converter.flush();

        if (callbackLive && playoutFlowing)
        {
            // Runs once per missing device frame. The first adds one underrun and leaves 13; after
            // eleven the remainder is 143, so the twelfth adds two and leaves 9.
            const auto missing = resamplers->underrunRemainder + meetingFrames;
            playoutUnderruns += (std::int64_t) (missing / deviceFrames);
            resamplers->underrunRemainder = missing % deviceFrames;
        }

        return false;
    }

    for (std::size_t i = 0; i < meetingFrames; ++i)
    {
        // A stale frame still fills its slot, as an empty frame, so the block keeps its length.
        const auto frame = takePlayout (currentEpoch);
        converter.leftIn[i] = frame.left;
        converter.rightIn[i] = frame.right;
    }

    playoutResamplerFill = (int) meetingFrames;
    converter.convert();
    resamplers->playoutBlockIndex = 0;
    resamplers->playoutBlockValid = true;
    return true;
}
} // namespace corvane
