#pragma once

#include "audio/dsp/Samples.h"
#include "core/SteadyClock.h"

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <vector>

namespace corvane
{

/** Sums the streams of several players into one that never stops.

    The streams set the pace, so nothing is resampled and a single one passes untouched and at once. One that falls
    behind is no longer waited for. While none plays, the clock sets the pace and the sum is silence.
    One thread, and not the audio thread. */
class StreamMixer
{
public:
    StreamMixer (int framesPerSecond, SteadyClock::time_point now) : rate (framesPerSecond), coveredUntil (now) {}

    /** Stereo frames, left first. NaN and infinity count as silence. */
    void add (std::uint32_t stream, std::span<const float> interleaved);

    /** The stream is no longer waited for, until it sounds again. What it has delivered is still played. */
    void end (std::uint32_t stream);

    /** The frames that are due. They stay valid until the next call. */
    std::span<const StereoFrame> take (SteadyClock::time_point now);

private:
    struct Stream
    {
        std::deque<StereoFrame> frames;
        bool awaited = true;
    };

    void stopAwaitingLaggards (SteadyClock::time_point now);
    std::size_t framesReady() const;
    void fillWithSilence (SteadyClock::time_point now);

    int rate;
    std::map<std::uint32_t, Stream> streams;
    std::vector<StereoFrame> sum;
    SteadyClock::time_point coveredUntil; ///< the moment that the frames handed out so far reach to
};

} // namespace corvane
