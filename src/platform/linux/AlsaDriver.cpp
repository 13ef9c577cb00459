#include "platform/linux/AlsaDriver.h"

#include "platform/linux/StuckDevice.h"
#include "platform/linux/SupervisedDriver.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace corvane::platform
{
namespace
{
// Well inside the time a stalled device is given, so that an unplugged card is reported as such.
constexpr int watchIntervalMs = 500;

// Converters, effects and speaker layouts that ALSA lists beside the devices. They lead nowhere new.
constexpr std::array buildingBlocks { "a52",        "jack",       "lavrate",    "oss",
                                      "samplerate", "speex",      "speexrate",  "surround21",
                                      "surround40", "surround41", "surround50", "surround51",
                                      "surround71", "upmix",      "usbstream",  "vdownmix" };

juce::String readHint (const void* hint, const char* field)
{
    const std::unique_ptr<char, decltype (&std::free)> text (snd_device_name_get_hint (hint, field), std::free);
    return juce::String::fromUTF8 (text.get());
}

/** As JUCE names them: it shows the description and keeps the identifier to itself. */
juce::StringArray namesOfBuildingBlocks()
{
    juce::StringArray names;
    void** hints = nullptr;

    if (snd_device_name_hint (-1, "pcm", &hints) != 0)
        return names;

    for (auto** hint = hints; *hint != nullptr; ++hint)
    {
        const auto id = readHint (*hint, "NAME");
        const auto kind = id.upToFirstOccurrenceOf (":", false, false);

        if (std::ranges::any_of (buildingBlocks, [&kind] (const char* block) { return kind == block; }))
        {
            const auto description = readHint (*hint, "DESC").replace ("\n", "; ");
            names.add (description.isNotEmpty() ? description : id);
        }
    }

    snd_device_name_free_hint (hints);
    return names;
}

/** Differs whenever the list of devices may. Asking ALSA itself would parse its whole configuration each time. */
using Fingerprint = std::set<std::pair<std::filesystem::path, std::filesystem::file_time_type>>;

Fingerprint takeFingerprint (const std::filesystem::path& userConfiguration)
{
    Fingerprint fingerprint;
    std::error_code ignored;

    // A folder's time moves whenever an entry is added or removed.
    for (const std::filesystem::path path :
         { "/dev/snd", "/etc/asound.conf", "/etc/alsa/conf.d", userConfiguration.c_str() })
        fingerprint.emplace (path, std::filesystem::last_write_time (path, ignored));

    return fingerprint;
}

class AlsaDriver final : public SupervisedDriver, private juce::Timer
{
public:
    AlsaDriver() : SupervisedDriver ("ALSA", { .wholeInputRange = true, .realtimePriority = true })
    {
        load();
        startTimer (watchIntervalMs);
    }

    SupervisedDevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // Made now, it would probably hang as well; it is offered again once no device is feared.
        const bool refused = hasDeviceJustGotStuck();
        refusedWhileCautious |= refused;
        auto* device = refused ? nullptr : SupervisedDriver::createDevice (outputName, inputName);

        // JUCE offers the rates of either side, and would run the other at its nearest one: off pitch, and unreported.
        if (device != nullptr && outputName.isNotEmpty() && inputName.isNotEmpty())
            for (const auto& rates : { probeRates (outputName, {}), probeRates ({}, inputName) })
                if (! rates.isEmpty()) // a side that cannot be opened has no channels to offer either
                    device->restrictRates (rates);

        return device;
    }

    void scanForDevices() override
    {
        // JUCE's driver scans only once in its life. The old one goes first, as it takes the silencing of ALSA's
        // error output with it; the devices it made do not depend on it.
        driver.reset();
        load();
    }

private:
    void load()
    {
        driver.reset (createAudioIODeviceType_ALSA());
        driver->scanForDevices();
        hiddenNames = namesOfBuildingBlocks();
    }

    juce::Array<double> probeRates (const juce::String& outputName, const juce::String& inputName) const
    {
        const std::unique_ptr<juce::AudioIODevice> probe (driver->createDevice (outputName, inputName));
        return probe != nullptr ? probe->getAvailableSampleRates() : juce::Array<double>();
    }

    bool isHidden (const juce::String& name) const override { return hiddenNames.contains (name); }

    void timerCallback() override
    {
        const auto now = takeFingerprint (userConfiguration);

        // A new card's nodes get their permissions a moment after they appear, so look once more when all is calm.
        const bool changed = std::exchange (fingerprint, now) != now;

        // Devices were refused while one may have been stuck, or given up while their server was gone, and nobody
        // would ask for them again unprompted. A restarting server may need a moment more.
        const auto released = releasedDeviceCount();
        const bool givenBack = std::exchange (knownReleasedDevices, released) != released;
        const bool noLongerFeared = ! hasDeviceJustGotStuck() && std::exchange (refusedWhileCautious, false);
        const bool recovered = givenBack || noLongerFeared;

        if (std::exchange (settling, changed || recovered) || changed || recovered)
            callDeviceChangeListeners();
    }

    juce::StringArray hiddenNames;

    const std::filesystem::path userConfiguration =
        std::filesystem::path (juce::SystemStats::getEnvironmentVariable ("HOME", {}).toStdString()) / ".asoundrc";
    Fingerprint fingerprint = takeFingerprint (userConfiguration);
    bool settling = false;
    int knownReleasedDevices = releasedDeviceCount();
    bool refusedWhileCautious = false;
};
} // namespace

std::unique_ptr<juce::AudioIODeviceType> createAlsaDriver()
{
    return std::make_unique<AlsaDriver>();
}
} // namespace corvane::platform
