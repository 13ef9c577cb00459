#pragma once

#include "audio/AudioEngine.h"
#include "support/ManualDriver.h"
#include "support/Tone.h"

#include <limits>

namespace corvane::test
{

/** A real engine whose driver and clock the test turns by hand, so that every sample is predictable.
    The main card has four inputs and two outputs, and is selected; a microphone with one input lies beside it. */
class EngineRig
{
    ManualDriver* const ownedDriver = new ManualDriver();
    ManualMidiPorts* const ownedMidi = new ManualMidiPorts();

public:
    static constexpr auto cardName = "Card", microphoneName = "Microphone";

    explicit EngineRig (const juce::File& pianoFolder = {}) : engine (makeEnvironment (pianoFolder))
    {
        engine.selectDevice (0, cardName, cardName);
    }

    ManualDriver& driver = *ownedDriver;
    ManualMidiPorts& midi = *ownedMidi;
    ManualCard& card = driver.cards[cardName] = { .inputChannels = 4, .outputChannels = 2 };
    ManualCard& microphone = driver.cards[microphoneName] = { .inputChannels = 1 };
    double nowNs = 1.0e12;
    AudioEngine engine;

    /** What the card's inputs carry, by channel and by the number of frames since the rig was made. */
    std::function<float (int channel, std::int64_t frame)> input = [] (int, std::int64_t) { return 0.0f; };
    /** The same for the microphone, which keeps pace with the card. */
    std::function<float (std::int64_t frame)> microphoneInput = [] (std::int64_t) { return 0.0f; };
    /** What has been sent to the meeting. */
    StereoSamples sent;

    /** With the voice on the first input and a stereo instrument on the last two. */
    juce::String start (double rate = 48000.0, int blockSize = 128)
    {
        return engine.start (rate, blockSize, 0, 2, true, {});
    }

    void joinMeeting()
    {
        engine.bridge.leaseDeadlineNs = std::numeric_limits<std::int64_t>::max();
        ++engine.bridge.epoch;
        engine.bridge.live = true;
    }

    /** Runs whole blocks and returns what the headphones got; a mono card's goes to the left. */
    StereoSamples run (int blocks = 1)
    {
        StereoSamples heard;

        while (blocks-- > 0)
        {
            runMicrophone();
            runCard (card.blockSize, heard);
        }

        return heard;
    }

    StereoSamples runFor (double seconds) { return run ((int) std::ceil (seconds * card.rate / card.blockSize)); }

    /** One block of any length. */
    void runCard (int frames, StereoSamples& heard)
    {
        juce::AudioBuffer<float> in (card.openInputs.countNumberOfSetBits(), frames);

        for (int row = 0, channel = -1; (channel = card.openInputs.findNextSetBit (channel + 1)) >= 0; ++row)
            for (int i = 0; i < frames; ++i)
                in.setSample (row, i, input (channel, cardFrames + i));

        // A driver's buffers hold anything at all.
        const auto first = heard.left.size();
        heard.left.resize (first + (size_t) frames, 9.0f);
        heard.right.resize (first + (size_t) frames, 9.0f);
        float* out[] { heard.left.data() + first, heard.right.data() + first };

        card.callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), in.getNumChannels(), out,
                                                         card.openOutputs.countNumberOfSetBits(), frames, {});
        cardFrames += frames;
        nowNs += frames * 1.0e9 / card.rate;

        while (const auto frame = engine.bridge.captureRing.pop())
        {
            sent.left.push_back (frame->left);
            sent.right.push_back (frame->right);
        }
    }

private:
    AudioEngine::Environment makeEnvironment (const juce::File& pianoFolder)
    {
        AudioEngine::Environment environment { .midiPorts = std::unique_ptr<MidiPorts> (ownedMidi),
                                               .pianoFolder = pianoFolder,
                                               .nowNs = [this] { return (std::int64_t) nowNs; } };
        environment.drivers.emplace_back (ownedDriver);
        return environment;
    }

    void runMicrophone()
    {
        if (microphone.callback == nullptr)
            return;

        for (microphoneDue += card.blockSize * microphone.rate / card.rate; microphoneDue >= microphone.blockSize;
             microphoneDue -= microphone.blockSize)
        {
            std::vector<float> block ((size_t) microphone.blockSize);
            std::ranges::generate (block, [this] { return microphoneInput (microphoneFrames++); });
            const float* in[] { block.data() };
            microphone.callback->audioDeviceIOCallbackWithContext (in, 1, nullptr, 0, microphone.blockSize, {});
        }
    }

    std::int64_t cardFrames = 0, microphoneFrames = 0;
    double microphoneDue = 0.0;
};

/** One sample of a sine. */
inline float sineAt (std::int64_t frame, double hertz, double amplitude, double rate = 48000.0)
{
    return (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * hertz * (double) frame / rate));
}

} // namespace corvane::test
