#include "platform/linux/SupervisedDevice.h"

#include "core/SteadyClock.h"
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

// JUCE waits five seconds for a first block; whoever starts should learn sooner that it will not come.
constexpr auto openLimit = std::chrono::milliseconds (checksUntilStalled * checkIntervalMs);
// Longer than the largest block of any server takes: a thread that stands still for longer is stuck.
constexpr auto probeLimit = std::chrono::milliseconds (checksUntilSuspect * checkIntervalMs);

// A sound server's plug-in returns at once, for ever, once its server has gone. A device that delivers this many
// times the frames of real time over a whole measure is running on nothing: a start fills a buffer or two, no more.
constexpr double runawayFactor = 4.0;
constexpr std::int64_t runawayMeasureNs = 1'000'000'000;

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

SupervisedDevice::SupervisedDevice (std::unique_ptr<juce::AudioIODevice> deviceToSupervise, Needs deviceNeeds,
                                    const juce::String& name, std::shared_ptr<ServerBlockSize> blockSize)
    : AudioIODevice (name.isNotEmpty() ? name : deviceToSupervise->getName(), deviceToSupervise->getTypeName()),
      device (std::move (deviceToSupervise)),
      needs (deviceNeeds),
      serverBlockSize (std::move (blockSize))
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
    auto sizes = serverBlockSize != nullptr ? serverBlockSize->possible (device->getCurrentBufferSizeSamples())
                                            : device->getAvailableBufferSizes();
    sizes.removeIf ([] (int size) { return size > maxBlockSize; });
    return sizes;
}

juce::String SupervisedDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                     double rate, int bufferSize)
{
    close();

    // One that is still being closed in the background is waited for, for as long as an open may take.
    if (isStuck() && lateClose.wait_for (openLimit) != std::future_status::ready)
        return notResponding();

    inputs.wanted = inputChannels;
    outputs.wanted = outputChannels;
    auto opened = inputChannels;

    if (needs.wholeInputRange && ! opened.isZero())
        opened.setRange (0, std::max (2, opened.getHighestBit() + 1), true);

    delivered = false;
    ranAway = false;
    const auto result = openWithin (
        device,
        [=, server = serverBlockSize] (juce::AudioIODevice& toOpen)
        {
            // A server that keeps another size runs us at that, which the callback then learns.
            if (server != nullptr)
                server->request (bufferSize);

            return toOpen.open (opened, outputChannels, rate, bufferSize);
        },
        openLimit, lateClose);

    if (! result)
        return notResponding();

    deviceThread = result->deviceThread;
    return result->error;
}

void SupervisedDevice::close()
{
    if (isStuck())
        return;

    stop();
    const bool silent = checksSinceBlock.exchange (0) >= checksUntilSuspect || ! delivered.exchange (false);

    // JUCE kills a thread that waits for a stream which never comes, which aborts the process. So one that has gone
    // quiet is closed in the background once it moves; one that ran until now moves within a block, unless it has
    // got stuck since, and then it goes to the background too.
    if (alsaThreads().contains (deviceThread) && (silent || ! movesWithin (*device, deviceThread, probeLimit)))
        lateClose = closeOnceUnstuck (device, deviceThread, silent ? probeLimit : std::chrono::milliseconds (0));
    else
        device->close();

    if (serverBlockSize != nullptr && ! isStuck())
        serverBlockSize->release();

    deviceThread = 0;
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
    framesPerSecond = device->getCurrentSampleRate();
    announcedBlockSize = device->getCurrentBufferSizeSamples();
    measureStartNs = 0;
    measuredFrames = 0;
    resized = false;
    inputs.follow (device->getActiveInputChannels());
    outputs.follow (device->getActiveOutputChannels());
    client->audioDeviceAboutToStart (this);
}

void SupervisedDevice::audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out,
                                                         int numOut, int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    checksSinceBlock = 0;
    delivered = true;

    // A server may change its block size at any time. Its blocks wait until the callback has been told.
    if (numSamples != announcedBlockSize)
        resized = true;

    if (resized || ranAway || runsAway (numSamples))
    {
        for (int channel = 0; channel < numOut; ++channel)
            juce::FloatVectorOperations::clear (out[channel], numSamples);

        return;
    }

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

bool SupervisedDevice::runsAway (int numSamples) noexcept
{
    const auto now = steadyNowNs();

    if (measureStartNs == 0)
        measureStartNs = now;

    measuredFrames += numSamples;
    const auto elapsedNs = now - measureStartNs;

    if (elapsedNs < runawayMeasureNs)
        return false;

    const bool wild = (double) measuredFrames > runawayFactor * framesPerSecond * (double) elapsedNs * 1e-9;
    measureStartNs = now;
    measuredFrames = 0;
    ranAway = wild;
    return wild;
}

void SupervisedDevice::timerCallback()
{
    if (ranAway)
        return releaseRunaway();

    if (resized)
        return restartAtNewSize();

    if (++checksSinceBlock == checksUntilStalled)
        client->audioDeviceError (notResponding());
}

void SupervisedDevice::audioDeviceStopped()
{
    if (! restarting)
        client->audioDeviceStopped();
}

void SupervisedDevice::restartAtNewSize()
{
    // Told as a start of its own, the callback can refuse a size that it cannot use.
    restarting = true;
    device->stop();
    restarting = false;
    device->start (this);
}

void SupervisedDevice::releaseRunaway()
{
    // Its thread never waits, so it can be closed at once; left open it would keep a core busy.
    stopTimer();
    client->audioDeviceError (notResponding());
    device->stop();
    device->close();
    countReleasedDevice();
}
} // namespace corvane::platform
