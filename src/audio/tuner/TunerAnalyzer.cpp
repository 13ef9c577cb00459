/*
 * Carries samples from the audio thread to an analysis thread and readings back to whoever asks.
 * push fills a ring per channel, run drains the rings through each channel's PitchDetector, and
 * the smoothed result is published under the lock. Settings travel as atomics with counts: a
 * reading is stamped with the counts it was analysed under, and reading() rejects it once either
 * has moved on or it has grown too old.
 */
#include "audio/tuner/TunerAnalyzer.h"

#include "audio/tuner/PitchDetector.h"
#include "core/SpscRing.h"
#include "core/SteadyClock.h"
#include "platform/Threads.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
namespace
{
using namespace std::chrono_literals;

constexpr int passIntervalMs = 10, untilNotified = -1;
constexpr auto readingLifetime = 400ms;

// A tuner shows what sounds now: a backlog beyond this is skipped, not caught up on.
constexpr std::uint32_t maxBacklog = 8192;
} // namespace

struct TunerAnalyzer::Channel
{
    /** The settings that samples were analysed under. Each count rises when its setting changes. */
    struct Configuration
    {
        int ofRate = -1, ofChannel = -1;

        bool operator== (const Configuration&) const = default;
    };

    struct Published
    {
        TunerReading reading;
        Configuration configuration;
        SteadyClock::time_point time;
    };

    SpscRing<float, 2 * maxBacklog> samples;
    std::atomic<bool> enabled { false };
    std::atomic<int> switchCount { 0 };

    // The analysis thread's own
    PitchDetector detector;
    Configuration analysed;

    Published published; ///< under the lock
};

TunerAnalyzer::TunerAnalyzer() : juce::Thread ("Corvane pitch analysis")
{
    for (auto& channel : channels)
        channel = std::make_unique<Channel>();

    // The thread starts last because run dereferences every channel.
    startThread();
}

TunerAnalyzer::~TunerAnalyzer()
{
    // A timeout of -1 waits for as long as the thread needs, since it still uses the channels that
    // are destroyed next.
    stopThread (-1);
}

void TunerAnalyzer::push (int index, float sample) noexcept
{
    if (auto* channel = find (index); channel != nullptr && channel->enabled)
        channel->samples.push (sample);
}

void TunerAnalyzer::setEnabled (int index, bool enabled) noexcept
{
    if (auto* channel = find (index); channel != nullptr && channel->enabled != enabled)
    {
        // The count rises before the flag changes, so a reader that sees the channel enabled again
        // also sees the new count and rejects the old reading.
        ++channel->switchCount;
        channel->enabled = enabled;
    }
}

void TunerAnalyzer::setSampleRate (double rate) noexcept
{
    // The rate is stored before its count rises, so an analysis that sees the new count resets its
    // detector with the new rate. The notification ends the unlimited wait of a stopped device.
    sampleRate = rate;
    ++rateConfiguration;
    notify();
}

TunerReading TunerAnalyzer::reading (int index) const
{
    const auto* channel = find (index);

    if (channel == nullptr || ! channel->enabled || ! (sampleRate > 0.0))
        return {};

    const juce::ScopedLock scope (lock);
    const auto& [latest, configuration, time] = channel->published;
    const auto isCurrent = configuration == Channel::Configuration { rateConfiguration, channel->switchCount };
    return isCurrent && SteadyClock::now() - time < readingLifetime ? latest : TunerReading {};
}

void TunerAnalyzer::run()
{
    platform::setCurrentThreadName (getThreadName().toStdString());

    // Silence would otherwise leave the low-pass filter crawling through denormal numbers.
    const juce::ScopedNoDenormals noDenormals;

    while (! threadShouldExit())
    {
        for (auto& channel : channels)
            analyse (*channel);

        wait (sampleRate > 0.0 ? passIntervalMs : untilNotified);
    }
}

void TunerAnalyzer::analyse (Channel& channel)
{
    const Channel::Configuration configuration { rateConfiguration, channel.switchCount };

    // The counts in `analysed` start at -1, so the first pass always ends up here and gives the
    // detector its rate.
    if (std::exchange (channel.analysed, configuration) != configuration || ! channel.enabled)
    {
        channel.samples.discard();
        channel.detector.reset (sampleRate);

        const juce::ScopedLock scope (lock);
        channel.published = {};
        return;
    }

    auto pending = channel.samples.size();

    if (pending > maxBacklog)
    {
        // With 10000 samples pending this drops 1808 and leaves 8192. The detector starts afresh,
        // as its filter and ring would otherwise join audio from both sides of the gap.
        channel.samples.discard (std::exchange (pending, maxBacklog) - maxBacklog);
        channel.detector.reset (sampleRate);
    }

    for (; pending > 0; --pending)
    {
        // `pending` was counted beforehand and only this thread takes samples out, so there is one
        // to pop.
        if (! channel.detector.process (*channel.samples.pop()))
            continue;

        const juce::ScopedLock scope (lock);
        const auto smoothed = smoothReading (channel.published.reading, channel.detector.result());
        // The stamp is the configuration from the start of the pass, so a setting changed
        // meanwhile makes this reading stale.
        channel.published = { smoothed, configuration, SteadyClock::now() };
    }
}

TunerAnalyzer::Channel* TunerAnalyzer::find (int index) const noexcept
{
    return index >= 0 && index < channelCount ? channels[(std::size_t) index].get() : nullptr;
}

} // namespace corvane
