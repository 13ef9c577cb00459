#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

namespace corvane
{
/** Does the work on sound devices that can keep its caller waiting, on a thread of its own and in the order asked.

    A sound server may take seconds to wake a card, and a stream that never starts keeps an open waiting for as long
    as its driver allows. A device that a job has in hand is left alone by everybody else until the job is over; the
    order of the jobs then says who has it next. The thread runs only while there is work, and outlives its opener
    until that is done, so that nobody waits for a device that is stuck. */
class DeviceOpener final
{
public:
    using Job = std::function<void()>;

    DeviceOpener();
    ~DeviceOpener();

    /** Any thread. Runs once every job asked for before it has run. A job must not throw. */
    void post (Job);

    /** Message thread. Runs the job there once every job asked for before has run, and once the messages that those
        posted have been handled. JUCE's devices are let go of this way: they post messages of their own, which run
        on the message thread and may reach their driver, so each must go there, and before its driver. */
    void afterwards (Job);

private:
    struct Queue;
    const std::shared_ptr<Queue> queue;
};

/** One device, and how it is to be opened. */
struct DeviceRequest
{
    juce::String open() const { return device->open (inputs, outputs, rate, bufferSize); }

    std::shared_ptr<juce::AudioIODevice> device;
    juce::BigInteger inputs, outputs;
    double rate = 0.0;
    int bufferSize = 0;
};
} // namespace corvane
