/*
 * Matches what an audio device offers with what a meeting can use, giving the chosen rate and
 * buffer size as list positions.
 */
#include "main/MeetingFormat.h"

#include "audio/MeetingAudioBridge.h"

namespace corvane
{
namespace
{

int chooseBufferIndex (const juce::Array<int>& sizes, int currentIndex)
{
    constexpr auto preferredSize = 128;
    // juce::Array gives 0 for an index outside the list, so a current index of -1 fails here and
    // the search below runs. A tie keeps the earlier entry: with 64 and 192 both usable, 64 wins.
    const auto usable = [&] (int index)
    { return sizes[index] >= 1 && sizes[index] <= MeetingAudioBridge::maxBlockSize; };
    const auto distance = [&] (int index) { return std::abs (sizes[index] - preferredSize); };

    if (usable (currentIndex))
        return currentIndex;

    auto best = -1;

    for (auto index = 0; index < sizes.size(); ++index)
        if (usable (index) && (best < 0 || distance (index) < distance (best)))
            best = index;

    return best;
}

} // namespace

MeetingFormat chooseMeetingFormat (const juce::Array<double>& rates, const juce::Array<int>& bufferSizes,
                                   int currentBufferIndex)
{
    const auto native = rates.indexOf (MeetingAudioBridge::meetingRate);
    return { native >= 0 ? native : rates.indexOf (MeetingAudioBridge::resampledRate),
             chooseBufferIndex (bufferSizes, currentBufferIndex) };
}

} // namespace corvane
