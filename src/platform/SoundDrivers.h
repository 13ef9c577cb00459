#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace corvane::platform
{
/** This computer's sound drivers, the one with the least latency first. Message thread, whose loop must run
    for the first two of these promises to be kept:

    - its listeners hear when devices may have come or gone, and `scanForDevices` then looks anew;
    - a device that stops delivering blocks, or delivers them far faster than real time, says so through
      `audioDeviceStopped` or `audioDeviceError`;
    - opening a device takes at most a few seconds, and closing one never waits for a device that has gone quiet;
    - a callback gets exactly the channels that were opened, in their order; one that is cut off is null;
    - a callback is told of a new block size by `audioDeviceAboutToStart` before a block of that size comes;
    - no block size above 4096 is offered. */
std::vector<std::unique_ptr<juce::AudioIODeviceType>> createSoundDrivers();
} // namespace corvane::platform
