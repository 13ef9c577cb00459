/*
 * Answers the questions that a host puts to every plug-in with the plainest possible replies, so
 * that a test plug-in need only add its buses and its processing. The name and the wish for MIDI
 * come from the JucePlugin macros, which differ with the plug-in this is compiled into. A plug-in
 * with programs or state overrides those methods as a group.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::test
{

/** What our test plug-ins have in common: no editor, one program and no state. */
class TestProcessor : public juce::AudioProcessor
{
public:
    explicit TestProcessor (const BusesProperties& buses) : AudioProcessor (buses) {}

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return JucePlugin_WantsMidiInput != 0; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    void releaseResources() override {}

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

} // namespace corvane::test
