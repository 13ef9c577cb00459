#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane
{
/** Which of the main device's inputs are opened, and where each source then lies in the callback's channel array,
    which holds the open channels alone. -1 stands for none. */
struct InputLayout
{
    juce::BigInteger openChannels;
    int voiceChannelIndex = -1;
    /** Equal for a mono instrument, which feeds both sides. */
    int instrumentChannelIndex = -1, instrumentRightIndex = -1;

    /** From channel numbers on the device; a stereo instrument also takes the channel after its own.
        Empty when a channel does not exist or two sources would share one. */
    static std::optional<InputLayout> plan (int channelCount, int voiceChannel, int instrumentChannel, bool stereo);
};
} // namespace corvane
