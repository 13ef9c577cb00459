#include "platform/linux/StuckDevice.h"

#include "core/SteadyClock.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace corvane::platform
{
namespace
{
using namespace std::chrono_literals;

constexpr auto pollInterval = 50ms;

// Not for ever: one stream can be stuck on a server that is perfectly well.
constexpr auto cautionTime = 15s;
std::atomic<SteadyClock::time_point> cautiousUntil;
std::atomic<int> freedDevices { 0 };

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

void waitAndClose (const std::shared_ptr<juce::AudioIODevice>& device, pid_t deviceThread)
{
    Heartbeat heartbeat;
    device->start (&heartbeat);

    while (! heartbeat.heard && alsaThreads().contains (deviceThread))
        std::this_thread::sleep_for (pollInterval);

    device->close();
    cautiousUntil = SteadyClock::time_point {};
    ++freedDevices;
}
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

std::future<void> closeOnceUnstuck (std::shared_ptr<juce::AudioIODevice> device, pid_t deviceThread)
{
    cautiousUntil = SteadyClock::now() + cautionTime;

    std::packaged_task task (waitAndClose);
    auto closed = task.get_future();
    std::thread (std::move (task), std::move (device), deviceThread).detach();
    return closed;
}

bool hasDeviceJustGotStuck()
{
    return SteadyClock::now() < cautiousUntil.load();
}

int freedDeviceCount()
{
    return freedDevices;
}
} // namespace corvane::platform
