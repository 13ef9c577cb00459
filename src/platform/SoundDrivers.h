#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace corvane::platform
{
/** This computer's sound drivers, the one with the least latency first. Message thread, whose loop must run
    for the first two of these promises to be kept:

    - its listeners hear when devices may have come or gone, and `scanForDevices` then looks anew;
    - a device that stops delivering blocks says so through `audioDeviceStopped` or `audioDeviceError`;
    - a callback gets exactly the channels that were opened, in their order; one that is cut off is null;
    - no block size above 4096 is offered. */
std::vector<std::unique_ptr<juce::AudioIODeviceType>> createSoundDrivers();
} // namespace corvane::platform
