/*
 * Turns device channel numbers into the set of channels to open and each source's place among
 * them, or into no plan at all if the request cannot be met.
 */
#include "audio/InputLayout.h"

namespace corvane
{
std::optional<InputLayout> InputLayout::plan (int channelCount, int voiceChannel, int instrumentChannel, bool stereo)
{
    const auto exists = [channelCount] (int channel) { return channel >= -1 && channel < channelCount; };

    if (! exists (voiceChannel) || ! exists (instrumentChannel))
        return {};

    const int rightChannel = stereo && instrumentChannel >= 0 ? instrumentChannel + 1 : instrumentChannel;
    const bool overlap = voiceChannel >= 0 && (voiceChannel == instrumentChannel || voiceChannel == rightChannel);

    if (! exists (rightChannel) || overlap)
        return {};

    juce::BigInteger open;

    for (const int channel : { voiceChannel, instrumentChannel, rightChannel })
        if (channel >= 0)
            open.setBit (channel);

    // Counts the open channels below this one: voice on 5 and a stereo instrument on 2 open 2, 3
    // and 5, which gives the indices 2, 0 and 1.
    const auto indexOf = [&open] (int channel)
    { return channel < 0 ? -1 : open.getBitRange (0, channel).countNumberOfSetBits(); };

    return InputLayout { open, indexOf (voiceChannel), indexOf (instrumentChannel), indexOf (rightChannel) };
}
} // namespace corvane
