#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace corvane::platform
{
/** JACK, or null when no server is running. Never starts one. */
std::unique_ptr<juce::AudioIODeviceType> createJackDriver();
} // namespace corvane::platform
