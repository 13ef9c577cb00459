#include "platform/linux/JackDriver.h"

#include "platform/linux/SupervisedDriver.h"

#include <dlfcn.h>

namespace corvane::platform
{
namespace
{
/** Without a server the library would print a paragraph each time we look for one. It stays loaded, as in JUCE. */
void silenceLibrary()
{
    using Handler = void (*) (const char*);

    if (auto* library = dlopen ("libjack.so.0", RTLD_LAZY))
        for (const char* setter : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<void (*) (Handler)> (dlsym (library, setter)))
                set ([] (const char*) {});
}

class JackDriver final : public SupervisedDriver, private juce::AudioIODeviceType::Listener
{
public:
    JackDriver() : SupervisedDriver ("JACK", {})
    {
        silenceLibrary();
        driver.reset (createAudioIODeviceType_JACK());
        driver->addListener (this);
        driver->scanForDevices();
    }

    void scanForDevices() override { driver->scanForDevices(); }

private:
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    // JUCE leaves out our first client, but not the numbered one of a separate microphone.
    bool isHidden (const juce::String& name) const override { return name.startsWith ("Corvane-"); }
};
} // namespace

std::unique_ptr<juce::AudioIODeviceType> createJackDriver()
{
    auto driver = std::make_unique<JackDriver>();
    return driver->getDeviceNames (false).isEmpty() ? nullptr : std::move (driver);
}
} // namespace corvane::platform
