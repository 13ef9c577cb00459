/*
 * Resamples both sides chunk by chunk from one source. When the left resampler runs short, Run()
 * calls readLeft(), which reads both sides and stashes the right one; the right resampler then has
 * to ask for it within the same chunk. The request counts reveal any loss of step, which makes
 * process() fail until reset().
 */
#include "rtc/StereoResampler.h"

#include <algorithm>

namespace corvane
{
StereoResampler::StereoResampler (Source& input) : source (input) {}

bool StereoResampler::process (std::span<float> left, std::span<float> right)
{
    auto& leftResampler = leftChannel.resampler;
    auto& rightResampler = rightChannel.resampler;

    // A chunk needs at most one request, which is all that the stash can hold.
    for (size_t done = 0; done < left.size() && ! failed;)
    {
        const auto frames = std::min ({ left.size() - done, leftResampler.ChunkSize(), rightResampler.ChunkSize() });
        leftResampler.Resample (frames, &left[done]);
        rightResampler.Resample (frames, &right[done]);

        // Without the check for zero frames, the loop would never end.
        failed = failed || frames == 0 || leftRequests != rightRequests;
        consumed += (double) frames * ratio;
        done += frames;
    }

    return ! failed;
}

void StereoResampler::setRatio (double newRatio)
{
    ratio = newRatio;
    leftChannel.resampler.SetRatio (ratio);
    rightChannel.resampler.SetRatio (ratio);
}

void StereoResampler::reset()
{
    leftChannel.resampler.Flush();
    rightChannel.resampler.Flush();
    setRatio (1.0);
    leftRequests = rightRequests = 0;
    consumed = 0.0;
    failed = false;
}

void StereoResampler::Channel::Run (size_t frames, float* destination)
{
    // After a failure the source is not read again, and the resamplers are fed silence.
    owner.failed = owner.failed || frames != requestFrames || ! (owner.*reader) (Request (destination, requestFrames));

    if (owner.failed)
        std::fill_n (destination, frames, 0.0f);
}

bool StereoResampler::readLeft (Request destination)
{
    // Allowed only when the counts are equal, or the stash would be overwritten before the right
    // side had used it.
    return leftRequests++ == rightRequests && source.read (destination, rightStash);
}

bool StereoResampler::readRight (Request destination)
{
    std::ranges::copy (rightStash, destination.begin());
    return ++rightRequests == leftRequests;
}
} // namespace corvane
