#include "platform/linux/JackDriver.h"

#include "platform/linux/JackLibrary.h"
#include "platform/linux/SupervisedDriver.h"

namespace corvane::platform
{
namespace
{
// What a server offers besides its current size: every power of two that JACK servers run, within our limit.
constexpr int smallestBlock = 32, largestBlock = 4096;

/** Holds the server at the size of an open device for as long as the device stays open. */
class JackBlockSize final : public SupervisedDevice::ServerBlockSize
{
public:
    juce::Array<int> possible (int current) const override
    {
        juce::Array<int> sizes;

        for (int size = smallestBlock; size <= largestBlock; size *= 2)
            sizes.add (size);

        if (current > 0)
            sizes.addIfNotAlreadyThere (current);

        sizes.sort();
        return sizes;
    }

    bool request (int size) override
    {
        if (control == nullptr)
            control = jack::Client::open ("Corvane-format");

        return control != nullptr && control->runAt (size);
    }

    void release() override { control.reset(); }

private:
    std::unique_ptr<jack::Client> control;
};

/** One direction's devices: clients that own a physical port, never another program's streams. PipeWire tells
    apart two of its nodes that share a name by adding the node's number, which changes from run to run. That
    number is left out, and the second of a name is listed as "name (2)", and so on, in the server's order. */
struct DeviceNames
{
    explicit DeviceNames (const juce::StringArray& clients = {}) : raw (clients)
    {
        juce::StringArray plain;

        for (const auto& client : clients)
        {
            const auto dash = client.lastIndexOfChar ('-');
            const auto number = client.substring (dash + 1);
            const bool numbered = dash > 0 && number.isNotEmpty() && number.containsOnly ("0123456789");
            const auto name = numbered ? client.substring (0, dash) : client;
            const auto earlier = std::ranges::count (plain, name);
            plain.add (name);
            listed.add (earlier == 0 ? name : name + " (" + juce::String (earlier + 1) + ")");
        }
    }

    juce::String rawName (const juce::String& name) const
    {
        const auto index = listed.indexOf (name);
        return index >= 0 ? raw[index] : name;
    }

    juce::StringArray raw, listed;
};

class JackDriver final : public SupervisedDriver, private juce::AudioIODeviceType::Listener
{
public:
    JackDriver() : SupervisedDriver ("JACK", {})
    {
        driver.reset (createAudioIODeviceType_JACK());
        driver->addListener (this);
        scanForDevices();
    }

    void scanForDevices() override
    {
        driver->scanForDevices();
        const auto scanner = jack::Client::open ("Corvane-scan");
        inputs = DeviceNames (onlyDevices (scanner.get(), true));
        outputs = DeviceNames (onlyDevices (scanner.get(), false));
    }

    juce::StringArray getDeviceNames (bool wantInputs) const override { return (wantInputs ? inputs : outputs).listed; }

    SupervisedDevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        const auto rawOutput = outputs.rawName (outputName), rawInput = inputs.rawName (inputName);
        std::unique_ptr<juce::AudioIODevice> device (driver->createDevice (rawOutput, rawInput));

        if (device == nullptr)
            return nullptr;

        return new SupervisedDevice (std::move (device), {}, outputName.isNotEmpty() ? outputName : inputName,
                                     std::make_shared<JackBlockSize>());
    }

private:
    juce::StringArray onlyDevices (const jack::Client* scanner, bool wantInputs) const
    {
        if (scanner == nullptr)
            return {};

        const auto devices = scanner->physicalClients();
        auto clients = driver->getDeviceNames (wantInputs);
        clients.strings.removeIf ([&devices] (const auto& client) { return ! devices.contains (client); });
        return clients;
    }

    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    DeviceNames inputs, outputs;
};
} // namespace

std::unique_ptr<juce::AudioIODeviceType> createJackDriver()
{
    if (! jack::load())
        return nullptr;

    auto driver = std::make_unique<JackDriver>();
    return driver->getDeviceNames (false).isEmpty() ? nullptr : std::move (driver);
}
} // namespace corvane::platform
