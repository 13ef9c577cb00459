#pragma once

#include "audio/AudioEngine.h"
#include "meeting/MeetingSession.h"
#include "support/ManualDriver.h"

#include <mutex>
#include <thread>

namespace corvane::test
{

/** A real engine and a real session on a sound card that keeps perfect time with the steady clock, and a listener who
    notes when each sound in the headphones begins. A block that runs late still counts as played on time. */
class Musician
{
public:
    static constexpr int blockSize = 240;
    static constexpr std::int64_t blockUs = 5000;

    Musician() : engine (makeEnvironment())
    {
        engine.selectDevice (0, {}, "Card");

        if (const auto error = engine.start (48000.0, blockSize, -1, -1, false, {}); error.isNotEmpty())
            throw std::runtime_error (error.toStdString());

        cardThread = std::jthread ([this] (const std::stop_token& stop) { runCard (stop); });
    }

    /** On this process's steady clock. */
    std::vector<std::int64_t> onsetsUs() const
    {
        const std::scoped_lock guard (lock);
        return onsets;
    }

private:
    AudioEngine::Environment makeEnvironment()
    {
        auto driver = std::make_unique<ManualDriver>();
        card = &(driver->cards["Card"] = { .outputChannels = 1, .bufferSizes = { blockSize } });

        AudioEngine::Environment environment { .midiPorts = std::make_unique<ManualMidiPorts>(),
                                               .pianoFolder = {},
                                               .nowNs = [this] { return blockStartUs * 1000; } };
        environment.drivers.push_back (std::move (driver));
        return environment;
    }

    void runCard (const std::stop_token& stop)
    {
        constexpr float audible = 0.002f;
        constexpr std::int64_t pauseUs = 50'000;
        std::int64_t lastSoundUs = 0;

        for (; ! stop.stop_requested(); blockStartUs += blockUs)
        {
            std::this_thread::sleep_until (SteadyClock::time_point (std::chrono::microseconds (blockStartUs)));

            std::array<float, blockSize> heard {};
            float* outputs[] { heard.data() };
            card->callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 1, blockSize, {});

            const std::scoped_lock guard (lock);

            for (int i = 0; i < blockSize; ++i)
                if (const auto timeUs = blockStartUs + i * blockUs / blockSize;
                    std::abs (heard[(std::size_t) i]) > audible
                    && timeUs - std::exchange (lastSoundUs, timeUs) > pauseUs)
                    onsets.push_back (timeUs);
        }
    }

    ManualCard* card = nullptr;
    std::atomic<std::int64_t> blockStartUs { steadyNowUs() };
    mutable std::mutex lock;
    std::vector<std::int64_t> onsets;

public:
    AudioEngine engine;
    MeetingSession session { engine.bridge };

private:
    std::jthread cardThread; // last, so that it ends before the engine
};

} // namespace corvane::test
