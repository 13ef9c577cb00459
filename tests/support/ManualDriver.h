/*
 * Stands in for JUCE's sound and MIDI drivers with plain records that a test reads and changes.
 * The driver keeps the cards by name, a scan turns them into lists of devices, and a created
 * device works directly on its card's record. Opening a device stores the requested settings
 * there, and starting it stores the callback, which the test then calls itself to make audio flow.
 * No thread or clock is involved, so things happen only within the caller's own calls.
 */
#pragma once

#include "audio/MidiPorts.h"

#include <map>
#include <vector>

namespace corvane::test
{

/** What a sound card can do and what it is doing. The test edits it and plays the driver's thread. */
struct ManualCard
{
    int inputChannels = 0, outputChannels = 0;
    juce::Array<double> rates { 44100.0, 48000.0, 96000.0 };
    juce::Array<int> bufferSizes { 64, 128, 147, 256, 441, 512, 1024, 4096 };
    int inputLatency = 0, outputLatency = 0;
    juce::String openError;
    bool pluggedIn = true;

    // From here on the fields are state that the devices write, while those above describe the
    // card and are set by the test.
    bool isOpen = false;
    double rate = 0.0;
    int blockSize = 0;
    juce::BigInteger openInputs, openOutputs;
    // The device that opened the card last. It stays set after closing, so it is only meaningful
    // together with isOpen or callback.
    juce::AudioIODevice* device = nullptr;
    juce::AudioIODeviceCallback* callback = nullptr;

    /** As a driver does when it is reconfigured behind the program's back. */
    void restart (double newRate, int newBlockSize)
    {
        // Needs a started card, as the callback is used unchecked. The new values are stored
        // between the two calls because the callback may ask the device for its rate and block
        // size while it prepares, and must then get the new ones.
        callback->audioDeviceStopped();
        rate = newRate;
        blockSize = newBlockSize;
        callback->audioDeviceAboutToStart (device);
    }
};

class ManualDevice final : public juce::AudioIODevice
{
public:
    // Keeps a reference to the card, so the driver that holds the card has to outlive the device.
    ManualDevice (const juce::String& cardName, ManualCard& c) : AudioIODevice (cardName, "Manual"), card (c) {}

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
    {
        card.openInputs = inputs;
        card.openOutputs = outputs;
        card.rate = rate;
        card.blockSize = size;
        card.device = this;
        // With an openError set, the settings and the device are still recorded, but the card does
        // not count as open and the caller gets the error text. An empty text means success.
        card.isOpen = card.openError.isEmpty();
        return card.openError;
    }

    void close() override
    {
        stop();
        // Only the device that opened the card last can mark it closed. If A opens it, then B,
        // closing A leaves isOpen true, and closing B makes it false.
        card.isOpen = card.isOpen && card.device != this;
    }

    void start (juce::AudioIODeviceCallback* callback) override
    {
        // The callback is prepared before the card shows it, so whoever finds a callback in the
        // card may send it blocks at once.
        callback->audioDeviceAboutToStart (this);
        card.callback = callback;
    }

    void stop() override
    {
        // The card forgets the callback before the callback hears of the stop, so a second stop,
        // such as the one in close, does nothing. A device that another has replaced on the card
        // does not stop the newer one's callback.
        if (isPlaying())
            std::exchange (card.callback, nullptr)->audioDeviceStopped();
    }

    juce::StringArray getInputChannelNames() override { return numbered (card.inputChannels); }
    juce::StringArray getOutputChannelNames() override { return numbered (card.outputChannels); }
    juce::Array<double> getAvailableSampleRates() override { return card.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return card.bufferSizes; }
    int getDefaultBufferSize() override { return 128; }
    bool isOpen() override { return card.isOpen; }
    bool isPlaying() override { return card.device == this && card.callback != nullptr; }
    juce::String getLastError() override { return card.openError; }
    int getCurrentBufferSizeSamples() override { return card.blockSize; }
    double getCurrentSampleRate() override { return card.rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveInputChannels() const override { return card.openInputs; }
    juce::BigInteger getActiveOutputChannels() const override { return card.openOutputs; }
    int getInputLatencyInSamples() override { return card.inputLatency; }
    int getOutputLatencyInSamples() override { return card.outputLatency; }

private:
    static juce::StringArray numbered (int count)
    {
        juce::StringArray names;

        // Channels are named from 1, so a count of 2 gives "1" and "2", and 0 gives an empty list.
        for (int i = 1; i <= count; ++i)
            names.add (juce::String (i));

        return names;
    }

    ManualCard& card;
};

/** A sound driver without a clock or a thread, for cards that no test machine has. */
class ManualDriver final : public juce::AudioIODeviceType
{
public:
    ManualDriver() : AudioIODeviceType ("Manual") {}

    // A map leaves its elements in place when others are added, so references to a card stay
    // valid. It also fixes the order of the device lists by name.
    std::map<juce::String, ManualCard> cards;
    bool separateDirections = true;

    void unplug (const juce::String& name)
    {
        // Throws for an unknown name. The lists keep the name until the next scan, and a device
        // already open on the card is not closed here, so its callback stays until a listener
        // reacts.
        cards.at (name).pluggedIn = false;
        callDeviceChangeListeners();
    }

    void scanForDevices() override
    {
        // Both lists are built afresh, so cards unplugged since the last scan drop out. A card
        // with channels both ways appears in both.
        inputs.clear();
        outputs.clear();

        for (const auto& [name, card] : cards)
        {
            if (card.pluggedIn && card.inputChannels > 0)
                inputs.add (name);

            if (card.pluggedIn && card.outputChannels > 0)
                outputs.add (name);
        }
    }

    juce::StringArray getDeviceNames (bool wantInputs) const override { return wantInputs ? inputs : outputs; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return separateDirections; }

    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
    {
        // One device serves both directions of a card, and the input's name counts only when there
        // is no output. The caller owns the device, and a name without a card throws.
        const auto& name = output.isNotEmpty() ? output : input;
        return new ManualDevice (name, cards.at (name));
    }

private:
    juce::StringArray inputs, outputs;
};

/** MIDI inputs that the test plugs in and plays. */
struct ManualMidiPorts final : MidiPorts
{
    juce::Array<juce::MidiDeviceInfo> inputs;
    bool busy = false;
    juce::MidiInputCallback* listener = nullptr;

    juce::Array<juce::MidiDeviceInfo> list() const override { return inputs; }
    void close() override { listener = nullptr; }

    bool open (const juce::String&, juce::MidiInputCallback& callback) override
    {
        // A busy port refuses the new callback and also drops an earlier one, so nothing can be
        // played to a listener after a failed open.
        listener = busy ? nullptr : &callback;
        return ! busy;
    }
};

} // namespace corvane::test
