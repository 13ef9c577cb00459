#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <future>
#include <memory>
#include <set>

#include <sys/types.h>

// When a sound server hangs, JUCE's ALSA thread stays inside a read or a write. Closing the device then would hold
// the caller for a minute, and free the stream under that thread.
namespace corvane::platform
{
/** The threads of JUCE's ALSA devices that have not ended yet. Opening a device starts one. */
std::set<pid_t> alsaThreads();

/** Closes a stopped device in the background, as soon as its thread moves again or ends, which may be never.
    The device must be left alone until the result is ready; nothing has to wait for that. */
std::future<void> closeOnceUnstuck (std::shared_ptr<juce::AudioIODevice>, pid_t deviceThread);

/** True for a while after a device got stuck, unless it has come free. Opening another would probably hang too. */
bool hasDeviceJustGotStuck();

/** How many stuck devices have come free so far. */
int freedDeviceCount();
} // namespace corvane::platform
