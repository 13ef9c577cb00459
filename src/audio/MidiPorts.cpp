/*
 * Opens, starts and closes one JUCE MIDI input at a time, and looks up an identifier in a device
 * list.
 */
#include "audio/MidiPorts.h"

#include <algorithm>

namespace corvane
{
namespace
{
class SystemMidiPorts final : public MidiPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> list() const override { return juce::MidiInput::getAvailableDevices(); }

    bool open (const juce::String& identifier, juce::MidiInputCallback& callback) override
    {
        // The old input goes first, so a failed open leaves nothing open rather than the previous
        // device.
        close();
        input = juce::MidiInput::openDevice (identifier, &callback);

        if (input != nullptr)
            input->start();

        return input != nullptr;
    }

    void close() override
    {
        // The input is stopped before it is destroyed; with none open, both steps do nothing.
        if (input != nullptr)
            input->stop();

        input.reset();
    }

private:
    std::unique_ptr<juce::MidiInput> input;
};
} // namespace

std::unique_ptr<MidiPorts> MidiPorts::system()
{
    return std::make_unique<SystemMidiPorts>();
}

bool listsMidiInput (const juce::Array<juce::MidiDeviceInfo>& inputs, const juce::String& identifier)
{
    return std::ranges::find (inputs, identifier, &juce::MidiDeviceInfo::identifier) != inputs.end();
}
} // namespace corvane
