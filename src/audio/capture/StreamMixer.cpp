#include "audio/capture/StreamMixer.h"

#include <limits>

namespace corvane
{
namespace
{
using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

// A busy server can hold one stream back for 100 ms while the others flow. Going on without it would break both up.
constexpr Seconds maxLag = 150ms;

// When all are late together the server is more likely busy, and will deliver what it owes.
constexpr auto maxStall = 200ms;
} // namespace

void StreamMixer::add (std::uint32_t id, std::span<const float> interleaved)
{
    // Some servers send silence for a paused player, which is nothing to start waiting for.
    const auto awaited = streams.contains (id) && streams[id].awaited;

    if (! awaited && std::ranges::all_of (interleaved, [] (float sample) { return sample == 0.0f; }))
        return;

    auto& stream = streams[id];
    stream.awaited = true;

    for (std::size_t i = 0; i + 1 < interleaved.size(); i += 2)
        stream.frames.push_back ({ finiteOrZero (interleaved[i]), finiteOrZero (interleaved[i + 1]) });
}

void StreamMixer::end (std::uint32_t id)
{
    if (const auto found = streams.find (id); found != streams.end())
        found->second.awaited = false;
}

std::span<const StereoFrame> StreamMixer::take (SteadyClock::time_point now)
{
    stopAwaitingLaggards (now);
    sum.assign (framesReady(), {});

    for (auto& [id, stream] : streams)
    {
        for (std::size_t i = 0; i < sum.size() && ! stream.frames.empty(); ++i)
        {
            sum[i].left += stream.frames.front().left;
            sum[i].right += stream.frames.front().right;
            stream.frames.pop_front();
        }
    }

    std::erase_if (streams, [] (const auto& entry) { return ! entry.second.awaited && entry.second.frames.empty(); });

    if (! sum.empty())
        coveredUntil = now;
    else if (streams.empty())
        fillWithSilence (now);

    return sum;
}

void StreamMixer::stopAwaitingLaggards (SteadyClock::time_point now)
{
    std::size_t longest = 0;

    for (const auto& [id, stream] : streams)
        longest = std::max (longest, stream.frames.size());

    const auto stalled = now - coveredUntil > maxStall;

    for (auto& [id, stream] : streams)
        if ((stalled && stream.frames.empty()) || (double) (longest - stream.frames.size()) > maxLag.count() * rate)
            stream.awaited = false;

    // Making up for the stall would only overfill the buffers downstream.
    if (stalled)
        coveredUntil = now;
}

std::size_t StreamMixer::framesReady() const
{
    std::size_t longest = 0, shortestAwaited = std::numeric_limits<std::size_t>::max();

    for (const auto& [id, stream] : streams)
    {
        longest = std::max (longest, stream.frames.size());

        if (stream.awaited)
            shortestAwaited = std::min (shortestAwaited, stream.frames.size());
    }

    return std::min (longest, shortestAwaited);
}

void StreamMixer::fillWithSilence (SteadyClock::time_point now)
{
    sum.resize ((std::size_t) (Seconds (now - coveredUntil).count() * rate));
    coveredUntil += std::chrono::duration_cast<SteadyClock::duration> (Seconds ((double) sum.size() / rate));
}

} // namespace corvane
