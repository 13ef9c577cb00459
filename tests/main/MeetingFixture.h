/*
 * Puts a whole meeting on one machine: a main window with a red camera, sound devices, a server,
 * and a guest session that has no window. Tests act on the window and read the guest's snapshots
 * to see what arrives from the host. Members are built in the order in which they are declared, so
 * the devices and the server exist before the window that starts with their names and address.
 */
#pragma once

#include "MainRig.h"
#include "support/MeetingServer.h"
#include "support/PrivateNetwork.h"
#include "support/SoundServer.h"

#include <thread>

namespace corvane::test
{

// Before main(), while this is the only thread.
inline const bool hasPrivateNetwork = enterPrivateNetwork();

inline constexpr auto serverField = "HTTPS-сервер встреч", invitationField = "Ссылка на встречу";

/** This machine has no camera. This one sees only red, until it is unplugged. */
struct RedCamera final : platform::Cameras
{
    struct Running final : Capture
    {
        // Its destructor requests the stop and joins, so destroying the capture takes up to one
        // pause of 70 ms and no picture follows it.
        std::jthread thread;
    };

    juce::StringArray names() override { return plugged ? juce::StringArray ("Red") : juce::StringArray(); }

    std::unique_ptr<Capture> open (const juce::String&, ImageCallback onImage) override
    {
        juce::Image image (juce::Image::RGB, 640, 480, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colours::red);

        auto running = std::make_unique<Running>();
        running->thread = std::jthread (
            [=] (std::stop_token stop)
            {
                // The copies taken by [=] keep the image and the callback alive after open() has
                // returned.
                for (; ! stop.stop_requested(); std::this_thread::sleep_for (70ms))
                    onImage (image);
            });
        return running;
    }

    // Only names() looks at this. A capture that is already running goes on sending pictures until
    // its owner destroys it.
    bool plugged = true;
};

/** The main window with real sound devices and a real server, and a bare session for a guest. */
struct Meetings : testing::Test
{
    explicit Meetings (juce::String inputName = {}) : Meetings (soundCard (std::move (inputName))) {}

    /** On these devices instead. */
    explicit Meetings (SettingsValues devices) : deviceSettings (std::move (devices)) {}

    static SettingsValues soundCard (const juce::String& input)
    {
        return { { "driver", "ALSA" },
                 { "output", SoundServer::outputName ("headphones") },
                 { "input", input },
                 { "buffer", "512" } };
    }

    void SetUp() override
    {
        // By now the fixture's members have been built; the skip only keeps the test body from
        // running.
        if (! hasPrivateNetwork)
            GTEST_SKIP() << "this user may not create a network namespace";
    }

    juce::String field (const char* title) const { return window.find<juce::TextEditor> (title).getText(); }
    bool audioRuns() const { return window.isTicked (CommandIds::toggleAudio); }
    bool shows (const char* text) const
    {
        return waitUntil ([&] { return window.shows (text); });
    }

    void host()
    {
        window.perform (CommandIds::createMeeting);
        ASSERT_TRUE (
            waitUntil ([&] { return field (invitationField).startsWith (juce::String (server.url()) + "/#room="); }));
    }

    void hostWithGuest()
    {
        host();
        ASSERT_TRUE (guest.join (field (invitationField), false, "Guest", "student", 0));
        ASSERT_TRUE (shows ("Подключено: 1"));
    }

    /** What the window starts with: the devices, and this server for its meetings. */
    SettingsValues startSettings() const
    {
        auto values = deviceSettings;
        values["server"] = server.url();
        return values;
    }

    MeetingSession::Participant hostAsSeenByGuest() const
    {
        const auto people = guest.snapshot().participants;
        // Until the guest's list has a second entry, an empty participant stands in, so that
        // callers can poll without a check of their own.
        return people.size() > 1 ? people[1] : MeetingSession::Participant {};
    }

    const SettingsValues deviceSettings;
    const SoundServer sound { { "headphones", "speakers" } };
    const MeetingServer server;
    // The window is handed the ownership below; this pointer is kept only so that a test can
    // unplug the camera.
    RedCamera* const camera = new RedCamera;
    MainRig window { startSettings(), { .cameras = std::unique_ptr<RedCamera> (camera) } };
    MeetingAudioBridge guestBridge;
    MeetingSession guest { guestBridge };
};

} // namespace corvane::test
