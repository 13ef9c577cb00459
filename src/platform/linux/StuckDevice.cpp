#include "platform/linux/StuckDevice.h"

#include "core/SteadyClock.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace corvane::platform
{
namespace
{
using namespace std::chrono_literals;

// Quick while someone waits for the answer; cheap while nobody does.
constexpr auto probeInterval = 2ms, backgroundInterval = 50ms;

// Not for ever: one stream can be stuck on a server that is perfectly well.
constexpr auto cautionTime = 15s;
std::atomic<int> releasedDevices { 0 };

/** The devices that may be stuck, each feared until a time of its own. One that comes free lifts its own caution,
    never that of another. */
class Suspects
{
public:
    using Suspect = std::multiset<SteadyClock::time_point>::iterator;

    Suspect add()
    {
        const std::scoped_lock guard (lock);
        return until.insert (SteadyClock::now() + cautionTime);
    }

    void clear (Suspect suspect)
    {
        const std::scoped_lock guard (lock);
        until.erase (suspect);
    }

    bool feared()
    {
        const std::scoped_lock guard (lock);
        return ! until.empty() && SteadyClock::now() < *until.rbegin();
    }

private:
    std::mutex lock;
    std::multiset<SteadyClock::time_point> until;
};

// Never destroyed: a device may still be stuck, and its closer waiting, when the process ends.
Suspects& suspects = *new Suspects;

struct Heartbeat final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);

        heard = true;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<bool> heard { false };
};

// A thread that waits for a stream that never comes is not woken at all; one that runs is, at every block.
constexpr long wakesOfAMovingThread = 4;

/** How often the thread has gone to sleep and been woken; 0 once it has ended. */
long wakeCount (pid_t thread)
{
    std::ifstream status ("/proc/self/task/" + std::to_string (thread) + "/status");
    long wakes = 0;

    for (std::string line; std::getline (status, line);)
        if (line.starts_with ("voluntary_ctxt_switches:"))
            wakes = std::stol (line.substr (line.find (':') + 1));

    return wakes;
}

/** Starts the device with a heartbeat and waits, until `deadline`, for a block or for the end of its thread. A
    device whose open failed takes no callback, but its thread is seen to move all the same. */
bool waitForMovement (juce::AudioIODevice& device, pid_t deviceThread, SteadyClock::time_point deadline)
{
    Heartbeat heartbeat;
    device.start (&heartbeat);

    const auto interval = deadline == SteadyClock::time_point::max() ? backgroundInterval : probeInterval;
    const auto wakesBefore = wakeCount (deviceThread);
    const auto moved = [&]
    {
        return heartbeat.heard || ! alsaThreads().contains (deviceThread)
               || wakeCount (deviceThread) - wakesBefore >= wakesOfAMovingThread;
    };

    while (! moved() && SteadyClock::now() < deadline)
        std::this_thread::sleep_for (interval);

    const bool result = moved();
    device.stop();
    return result;
}

void waitAndClose (const std::shared_ptr<juce::AudioIODevice>& device, pid_t deviceThread, Suspects::Suspect suspect)
{
    waitForMovement (*device, deviceThread, SteadyClock::time_point::max());
    device->close();
    suspects.clear (suspect);
    countReleasedDevice();
}

void closeOnceMoved (const std::shared_ptr<juce::AudioIODevice>& device, pid_t deviceThread,
                     std::chrono::milliseconds patience, Suspects::Suspect suspect)
{
    if (patience == std::chrono::milliseconds (0)
        || ! waitForMovement (*device, deviceThread, SteadyClock::now() + patience))
        return waitAndClose (device, deviceThread, suspect);

    // Merely quiet, as a device is before its first block.
    device->close();
    suspects.clear (suspect);
}

/** What the opening thread and its caller share. */
struct Opening
{
    std::mutex lock;
    std::condition_variable finished;
    std::optional<OpenedDevice> result;
    bool abandoned = false;
    Suspects::Suspect suspect;
    std::promise<void> closed;
};
} // namespace

std::set<pid_t> alsaThreads()
{
    std::set<pid_t> threads;
    std::error_code error;

    for (std::filesystem::directory_iterator task ("/proc/self/task", error), end; task != end; task.increment (error))
        if (std::string name; std::getline (std::ifstream (task->path() / "comm"), name) && name == "JUCE ALSA")
            threads.insert (std::stoi (task->path().filename()));

    return threads;
}

std::optional<OpenedDevice> openWithin (std::shared_ptr<juce::AudioIODevice> device,
                                        std::function<juce::String (juce::AudioIODevice&)> open,
                                        std::chrono::milliseconds limit, std::future<void>& closed)
{
    auto opening = std::make_shared<Opening>();

    std::thread (
        [opening, device, open = std::move (open)]
        {
            // The thread is found now, not in its first block: whether it hangs or has ended matters even if none
            // comes. Devices are opened one at a time, so the new one is ours.
            const auto otherThreads = alsaThreads();
            OpenedDevice result { open (*device) };

            for (const auto thread : alsaThreads())
                if (! otherThreads.contains (thread))
                    result.deviceThread = thread;

            std::unique_lock guard (opening->lock);

            if (! opening->abandoned)
            {
                opening->result = result;
                opening->finished.notify_all();
                return;
            }

            guard.unlock();
            waitAndClose (device, result.deviceThread, opening->suspect);
            opening->closed.set_value();
        })
        .detach();

    std::unique_lock guard (opening->lock);

    if (opening->finished.wait_for (guard, limit, [&] { return opening->result.has_value(); }))
        return opening->result;

    opening->abandoned = true;
    opening->suspect = suspects.add();
    closed = opening->closed.get_future();
    return {};
}

bool movesWithin (juce::AudioIODevice& device, pid_t deviceThread, std::chrono::milliseconds limit)
{
    return waitForMovement (device, deviceThread, SteadyClock::now() + limit);
}

std::future<void> closeOnceUnstuck (std::shared_ptr<juce::AudioIODevice> device, pid_t deviceThread,
                                    std::chrono::milliseconds patience)
{
    std::packaged_task task (closeOnceMoved);
    auto closed = task.get_future();

    // Until it is known to be merely quiet.
    std::thread (std::move (task), std::move (device), deviceThread, patience, suspects.add()).detach();
    return closed;
}

bool hasDeviceJustGotStuck()
{
    return suspects.feared();
}

int releasedDeviceCount()
{
    return releasedDevices;
}

void countReleasedDevice()
{
    ++releasedDevices;
}
} // namespace corvane::platform
