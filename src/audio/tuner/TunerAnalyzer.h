#pragma once

#include "audio/tuner/TunerReading.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

namespace corvane
{

/** Measures the pitch of the voice and of the instrument on a thread of its own, which runs as long as it lives.

    The audio thread hands over raw samples without locking; the user interface collects the latest reading.
    A channel other than the two below is ignored everywhere. */
class TunerAnalyzer : private juce::Thread
{
public:
    static constexpr int voice = 0, instrument = 1, channelCount = 2;

    TunerAnalyzer();
    ~TunerAnalyzer() override;

    /** Audio thread. The sample is lost when the channel is disabled or the analysis has fallen behind. */
    void push (int channel, float sample) noexcept;

    /** Any thread. Channels start disabled, and cost nothing while they are. */
    void setEnabled (int channel, bool enabled) noexcept;

    /** Not within an audio block. The device's rate, or 0 while audio is stopped, which puts the analysis to sleep.
        Every call voids the readings. */
    void setSampleRate (double rate) noexcept;

    /** Any thread but the audio thread. Not valid without a stable pitch from the last 400 ms. */
    TunerReading reading (int channel) const;

private:
    struct Channel;

    void run() override;
    void analyse (Channel&);
    Channel* find (int channel) const noexcept;

    std::array<std::unique_ptr<Channel>, channelCount> channels;
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> rateConfiguration { 0 };
    juce::CriticalSection lock;
};

} // namespace corvane
