/*
 * Gathers the JACK and ALSA device types into one list, which the caller then owns.
 */
#include "platform/SoundDrivers.h"

#include "platform/linux/AlsaDriver.h"
#include "platform/linux/JackDriver.h"

namespace corvane::platform
{
std::vector<std::unique_ptr<juce::AudioIODeviceType>> createSoundDrivers()
{
    std::vector<std::unique_ptr<juce::AudioIODeviceType>> drivers;

    // A null JACK driver is left out, so ALSA may come first.
    if (auto jack = createJackDriver())
        drivers.push_back (std::move (jack));

    drivers.push_back (createAlsaDriver());
    return drivers;
}
} // namespace corvane::platform
