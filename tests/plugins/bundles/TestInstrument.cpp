/*
 * Renders a level that steps at MIDI events. A block first carries on the level left by the one
 * before, then each event overwrites the rest of the buffer from its own position.
 */
#include "TestProcessor.h"

namespace corvane::test
{
namespace
{

/** Puts out the velocity of the sounding note as a constant level, which shows to the sample when each event came. */
class TestInstrument final : public TestProcessor
{
public:
    TestInstrument() : TestProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo())) {}

    void prepareToPlay (double, int) override { level = 0.0f; }

    using TestProcessor::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        holdLevelFrom (0, buffer);

        // Relies on the order of time in which a MidiBuffer yields its events. In a block of 512,
        // full velocity at 100 and a release at 300 leave 1.0 in samples 100 to 299 and 0 from 300
        // on.
        for (const auto event : midi)
        {
            const auto message = event.getMessage();

            // Notes are not told apart: the release of any key silences the output.
            if (message.isNoteOn())
                level = message.getFloatVelocity();
            else if (message.isNoteOff() || message.isAllSoundOff())
                level = 0.0f;

            holdLevelFrom (event.samplePosition, buffer);
        }
    }

private:
    void holdLevelFrom (int start, juce::AudioBuffer<float>& buffer) const
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            std::fill_n (buffer.getWritePointer (channel) + start, buffer.getNumSamples() - start, level);
    }

    float level = 0.0f;
};

} // namespace
} // namespace corvane::test

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::test::TestInstrument();
}
