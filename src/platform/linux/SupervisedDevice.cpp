#include "platform/linux/SupervisedDevice.h"

#include "core/Text.h"
#include "platform/linux/StuckDevice.h"

namespace corvane::platform
{
namespace
{
constexpr int maxBlockSize = 4096;

// A sound server may take two seconds to wake a sleeping card. The checks are counted, not timed, so that a pause
// of the whole process (a suspended computer, a debugger) does not look like a dead device.
constexpr int checkIntervalMs = 250;
constexpr int checksUntilStalled = 3000 / checkIntervalMs;
constexpr int checksUntilSuspect = 2;

juce::String notResponding()
{
    return utf8 ("Устройство или звуковой сервер не отвечает.");
}
} // namespace

template <typename Sample>
void SupervisedDevice::ChannelMap<Sample>::follow (const juce::BigInteger& delivered)
{
    positions.clear();

    for (int channel = wanted.findNextSetBit (0); channel >= 0; channel = wanted.findNextSetBit (channel + 1))
        positions.push_back (delivered[channel] ? delivered.getBitRange (0, channel).countNumberOfSetBits() : -1);

    picked.resize (positions.size());
}

template <typename Sample>
Sample* const* SupervisedDevice::ChannelMap<Sample>::pick (Sample* const* channels, int numChannels) noexcept
{
    for (std::size_t i = 0; i < positions.size(); ++i)
        picked[i] = juce::isPositiveAndBelow (positions[i], numChannels) ? channels[positions[i]] : nullptr;

    return picked.data();
}

SupervisedDevice::SupervisedDevice (std::unique_ptr<juce::AudioIODevice> deviceToSupervise, Needs deviceNeeds)
    : AudioIODevice (deviceToSupervise->getName(), deviceToSupervise->getTypeName()),
      device (std::move (deviceToSupervise)),
      needs (deviceNeeds)
{
}

SupervisedDevice::~SupervisedDevice()
{
    close();
}

void SupervisedDevice::restrictRates (const juce::Array<double>& possible)
{
    auto impossible = getAvailableSampleRates();
    impossible.removeValuesIn (possible);
    withheldRates.addArray (impossible);
}

juce::Array<double> SupervisedDevice::getAvailableSampleRates()
{
    auto rates = device->getAvailableSampleRates();
    rates.removeValuesIn (withheldRates);
    return rates;
}

juce::Array<int> SupervisedDevice::getAvailableBufferSizes()
{
    auto sizes = device->getAvailableBufferSizes();
    sizes.removeIf ([] (int size) { return size > maxBlockSize; });
    return sizes;
}

juce::String SupervisedDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                     double rate, int bufferSize)
{
    close();

    if (isStuck())
        return notResponding();

    inputs.wanted = inputChannels;
    outputs.wanted = outputChannels;
    auto opened = inputChannels;

    if (needs.wholeInputRange && ! opened.isZero())
        opened.setRange (0, std::max (2, opened.getHighestBit() + 1), true);

    // The thread is found now, not in its first block: whether it hangs or has ended matters even if none comes.
    const auto otherThreads = alsaThreads();
    const auto error = device->open (opened, outputChannels, rate, bufferSize);
    deviceThread = 0;

    for (const auto thread : alsaThreads())
        if (! otherThreads.contains (thread))
            deviceThread = thread;

    return error;
}

void SupervisedDevice::close()
{
    if (isStuck())
        return;

    stop();

    if (checksSinceBlock.exchange (0) >= checksUntilSuspect && alsaThreads().contains (deviceThread))
        lateClose = closeOnceUnstuck (device, deviceThread);
    else
        device->close();
}

bool SupervisedDevice::isStuck() const
{
    return lateClose.valid() && lateClose.wait_for (std::chrono::seconds (0)) != std::future_status::ready;
}

void SupervisedDevice::start (juce::AudioIODeviceCallback* callback)
{
    stop();

    if (callback == nullptr || isStuck())
        return;

    client = callback;
    priorityWanted = needs.realtimePriority;

    if (priorityWanted)
        priorityRequest = std::make_unique<RealtimeRequest>();

    device->start (this);
    checksSinceBlock = 0;
    startTimer (checkIntervalMs);
}

void SupervisedDevice::stop()
{
    stopTimer();

    if (! isStuck())
    {
        device->stop();
        priorityRequest.reset();
    }
}

void SupervisedDevice::audioDeviceAboutToStart (juce::AudioIODevice*)
{
    inputs.follow (device->getActiveInputChannels());
    outputs.follow (device->getActiveOutputChannels());
    client->audioDeviceAboutToStart (this);
}

void SupervisedDevice::audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out,
                                                         int numOut, int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    checksSinceBlock = 0;

    // The request takes round trips to system services, which must not hold up a block.
    if (std::exchange (priorityWanted, false))
        priorityRequest->forCallingThread();

    // The callback never sees those that were connected behind our back.
    for (int channel = 0; channel < numOut; ++channel)
        juce::FloatVectorOperations::clear (out[channel], numSamples);

    client->audioDeviceIOCallbackWithContext (inputs.pick (in, numIn), (int) inputs.picked.size(),
                                              outputs.pick (out, numOut), (int) outputs.picked.size(), numSamples,
                                              context);
}

void SupervisedDevice::timerCallback()
{
    if (++checksSinceBlock == checksUntilStalled)
        client->audioDeviceError (notResponding());
}
} // namespace corvane::platform
