/*
 * Wraps another JUCE device type: names come from the wrapped driver after `isHidden` has filtered
 * them, and a device it creates is handed out inside a SupervisedDevice. The constructor leaves
 * `driver` empty, so a derived class must fill it before names or devices are asked for.
 */
#pragma once

#include "platform/linux/SupervisedDevice.h"

namespace corvane::platform
{
/** One of JUCE's drivers, made to hand out supervised devices and to list only those worth choosing. */
class SupervisedDriver : public juce::AudioIODeviceType
{
public:
    juce::StringArray getDeviceNames (bool inputs) const override
    {
        auto names = driver->getDeviceNames (inputs);
        names.strings.removeIf ([this] (const auto& name) { return isHidden (name); });
        return names;
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        // Counts within the filtered list: with A, B and C where B is hidden, C has index 1 and B
        // gives -1.
        return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
    }

    SupervisedDevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        std::unique_ptr<juce::AudioIODevice> device (driver->createDevice (outputName, inputName));
        // The caller owns the result. A null from the wrapped driver stays null.
        return device != nullptr ? new SupervisedDevice (std::move (device), needs) : nullptr;
    }

protected:
    SupervisedDriver (const juce::String& name, SupervisedDevice::Needs deviceNeeds)
        : AudioIODeviceType (name), needs (deviceNeeds)
    {
    }

    virtual bool isHidden (const juce::String&) const { return false; }

    std::unique_ptr<juce::AudioIODeviceType> driver;

private:
    const SupervisedDevice::Needs needs;
};
} // namespace corvane::platform
