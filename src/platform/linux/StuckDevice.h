#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>

#include <sys/types.h>

// When a sound server hangs, or one of its streams never starts, JUCE's ALSA thread stays inside a read or a write.
// Opening a device then waits seconds for a first block, and closing it would hold the caller for a minute and end
// with the thread killed by force, which aborts the process. So a device that has gone quiet is handed to a thread
// of its own, which closes it once it moves again or ends, if ever.
namespace corvane::platform
{
/** The threads of JUCE's ALSA devices that have not ended yet. Opening a device starts one. */
std::set<pid_t> alsaThreads();

struct OpenedDevice
{
    juce::String error;
    pid_t deviceThread = 0; ///< 0 unless it is one of `alsaThreads`
};

/** Opens the device on a thread of its own and waits for that at most `limit`. When the open takes longer the
    device is given up: `closed` then becomes ready once it has been closed, which may be never, and the device
    must be left alone until then; nothing has to wait for that. */
std::optional<OpenedDevice> openWithin (std::shared_ptr<juce::AudioIODevice>,
                                        std::function<juce::String (juce::AudioIODevice&)> open,
                                        std::chrono::milliseconds limit, std::future<void>& closed);

/** True when a stopped device's thread is seen to move within `limit` (a block, or waking as a running thread does),
    or has ended. Waits for that long at most. */
bool movesWithin (juce::AudioIODevice&, pid_t deviceThread, std::chrono::milliseconds limit);

/** Closes a stopped device in the background, as soon as its thread moves again or ends, which may be never. It is
    taken for stuck unless its thread moves within `patience`, and at once with none. The device must be left alone
    until the result is ready; nothing has to wait for that. */
std::future<void> closeOnceUnstuck (std::shared_ptr<juce::AudioIODevice>, pid_t deviceThread,
                                    std::chrono::milliseconds patience);

/** True for a while after a device got stuck, or while one that fell silent is being closed, unless every such
    device has come free. Opening another would probably hang too. */
bool hasDeviceJustGotStuck();

/** How many devices have been given back so far after they got stuck or ran wild. Their server may be well again,
    and those who gave up on it should look once more. */
int releasedDeviceCount();
void countReleasedDevice();
} // namespace corvane::platform
