#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace corvane::platform
{
/** ALSA, which also reaches PulseAudio and PipeWire. It notices cards and configured devices that come and go. */
std::unique_ptr<juce::AudioIODeviceType> createAlsaDriver();
} // namespace corvane::platform
