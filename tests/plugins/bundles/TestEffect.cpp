/*
 * Delays its input by a set number of samples, scales it, and can fail on cue, so that a host
 * meets a plug-in whose delay, gain and fault are known. The state arrives as raw bytes in
 * setStateInformation, prepareToPlay sizes the delay line from it, and processBlock reads both. A
 * new latency is reported at once but reaches the delay line only at the next prepareToPlay.
 */
#include "TestEffectSettings.h"
#include "TestProcessor.h"

#include <thread>

namespace corvane::test
{
namespace
{

class TestEffect final : public TestProcessor
{
public:
    TestEffect() : TestProcessor (BusesProperties().withInput ("In", channels()).withOutput ("Out", channels())) {}

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        return layout.getMainInputChannelSet() == channels() && layout.getMainOutputChannelSet() == channels();
    }

    void prepareToPlay (double, int) override
    {
        // One slot more than the latency, since a frame is written before the oldest one is read.
        // With a latency of 0 the single slot returns the sample just written; with 2, a sample
        // written to slot 0 is read two frames later.
        delayLine.setSize (2, settings.latency + 1);
        delayLine.clear();
        position = 0;
    }

    using TestProcessor::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Measured before the loop, which overwrites the input in place.
        const bool provoked = buffer.getMagnitude (0, buffer.getNumSamples()) > TestEffectSettings::faultLevel;
        // Each program step halves the gain: program 2 turns a gain of 1 into 0.25.
        const auto gain = std::ldexp (settings.gain, -settings.program);

        for (int frame = 0; frame < buffer.getNumSamples(); ++frame)
        {
            const auto oldest = (position + 1) % delayLine.getNumSamples();

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                delayLine.setSample (channel, position, buffer.getSample (channel, frame));
                buffer.setSample (channel, frame, gain * delayLine.getSample (channel, oldest));
            }

            position = oldest;
        }

        // Comes last, so that the loop cannot overwrite an emitted NaN.
        if (provoked)
            misbehave (buffer);
    }

    int getNumPrograms() override { return static_cast<int> (programNames.size()); }
    int getCurrentProgram() override { return settings.program; }
    void setCurrentProgram (int index) override { settings.program = index; }

    const juce::String getProgramName (int index) override
    {
        // One name is not ASCII, so the bytes must be read as UTF-8. An index out of range makes
        // at() throw.
        return juce::String::fromUTF8 (programNames.at (static_cast<std::size_t> (index)));
    }

    void getStateInformation (juce::MemoryBlock& state) override { state.replaceAll (&settings, sizeof (settings)); }

    void setStateInformation (const void* state, int size) override
    {
        // A block that is too short leaves the settings as they were, and surplus bytes are
        // ignored.
        if (size >= static_cast<int> (sizeof (settings)))
            std::memcpy (&settings, state, sizeof (settings));

        setLatencySamples (settings.latency);
    }

private:
    static constexpr std::array programNames { "Full", "Половина", "Quiet" };

    static juce::AudioChannelSet channels() { return juce::AudioChannelSet::canonicalChannelSet (EFFECT_CHANNELS); }

    void misbehave (juce::AudioBuffer<float>& buffer)
    {
        switch (settings.fault)
        {
            case TestFault::none: break;
            case TestFault::crash: std::abort();
            case TestFault::hang: std::this_thread::sleep_for (std::chrono::hours (1)); break;
            case TestFault::changeLatency: setLatencySamples (settings.latency + 1); break;
            case TestFault::emitNan: buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN()); break;
        }
    }

    TestEffectSettings settings;
    juce::AudioBuffer<float> delayLine;
    int position = 0;
};

} // namespace
} // namespace corvane::test

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::test::TestEffect();
}
