#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace corvane
{
/** The computer's MIDI inputs, of which one at a time is open. Message thread. */
class MidiPorts
{
public:
    /** The real ones. */
    static std::unique_ptr<MidiPorts> system();

    virtual ~MidiPorts() = default;

    virtual juce::Array<juce::MidiDeviceInfo> list() const = 0;

    /** Starts delivering the input's messages, on a thread of the driver's. False when it cannot be opened. */
    virtual bool open (const juce::String& identifier, juce::MidiInputCallback&) = 0;

    /** No message is delivered after this returns. Safe when nothing is open. */
    virtual void close() = 0;
};

bool listsMidiInput (const juce::Array<juce::MidiDeviceInfo>&, const juce::String& identifier);
} // namespace corvane
