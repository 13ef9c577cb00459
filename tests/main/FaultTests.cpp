/*
 * Hosts a meeting with a guest and an instrument plug-in, then takes away the plug-in host, a
 * second guest, the network, the sound server and the meeting server in turn. Each step checks
 * what has to survive and leaves the meeting running for the next. The meeting server goes last,
 * because its loss closes the meeting. Finally the window is restarted and the stored settings are
 * compared with those at the start.
 */
#include "MeetingFixture.h"

#include "platform/Folders.h"
#include "support/TestPlugins.h"
#include "support/VirtualDisplay.h"
#include "ui/plugins/PluginControls.h"
#include "ui/plugins/PluginFolder.h"
#include "ui/plugins/PluginWindow.h"

#include <csignal>
#include <filesystem>
#include <fstream>

namespace corvane::test
{
namespace
{

// Linux lists a child under the thread that created it, so the lists of all threads are read to
// find each direct child of this process.
std::vector<int> pluginHosts()
{
    std::vector<int> ids;
    // A child may end between being listed and being looked up. With an error code, read_symlink
    // then returns an empty path, which matches no name, instead of throwing.
    std::error_code endedMeanwhile;

    for (const auto& thread : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream children (thread.path() / "children");

        for (int id = 0; children >> id;)
            if (std::filesystem::read_symlink ("/proc/" + std::to_string (id) + "/exe", endedMeanwhile).filename()
                == "CorvanePluginHost")
                ids.push_back (id);
    }

    return ids;
}

/** The plug-in window needs a display, which has to be there before the main window is. */
struct WithDisplay
{
    const VirtualDisplay display;
};

/** A host with a tone in the microphone and a plug-in on the keys, to whom one thing after another happens. */
struct Faults : WithDisplay, Meetings
{
    Faults() : Meetings (SoundServer::inputName ("speakers")) {}

    // Throws if no plug-in window is open, or if its content is of another type. Callers must have
    // opened the window, as loadInstrument does.
    static PluginControls& pluginControls()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* found = dynamic_cast<PluginWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return dynamic_cast<PluginControls&> (*found->getContentComponent());

        throw std::runtime_error ("the plug-in window is not open");
    }

    // The check from end to end: the guest, not the host, has to report that the host is sounding.
    bool guestHearsHost() const
    {
        return waitUntil ([this] { return hostAsSeenByGuest().sounding; });
    }

    void loadInstrument()
    {
        const PluginFolder folder (SettingsStorage::forUser().file.getSiblingFile ("plugins"));
        juce::KnownPluginList known;
        known.addType (testInstrument());
        // The catalogue has to be on disk before the window opens, so that the instrument is on
        // offer without a scan.
        ASSERT_TRUE (folder.create() && folder.writeCatalogue (known));

        window.perform (CommandIds::keysPlugins);
        auto& controls = pluginControls();
        // onClick is called directly and would run even on a disabled button, so the wait is what
        // keeps the load from coming too early.
        ASSERT_TRUE (waitUntil ([&] { return controls.loadButton.isEnabled(); }));
        controls.loadButton.onClick();
        ASSERT_TRUE (waitUntil ([&] { return controls.informationLabel.getText().contains (utf8 ("загружен")); }));
    }

    /** A stall of the machine may have ended the host already, which must look the same from here. */
    void killPluginHost()
    {
        for (const auto id : pluginHosts())
            ::kill (id, SIGKILL);

        ASSERT_TRUE (shows ("Источник с неисправным плагином заглушён."));
        // Only the plug-in's source falls silent. The audio runs on, and the tone from the
        // microphone still reaches the guest.
        EXPECT_TRUE (audioRuns());
        EXPECT_TRUE (guestHearsHost());

        auto& restart = pluginControls().restartButton;
        // Waits until the old host is gone, so that a host found after the click is a new one.
        ASSERT_TRUE (waitUntil ([&] { return restart.isEnabled() && pluginHosts().empty(); }));
        restart.onClick();
        EXPECT_TRUE (waitUntil ([] { return ! pluginHosts().empty(); }));
    }

    void killSecondGuest()
    {
        const auto second =
            startProgram ({ platform::programFolder().getChildFile ("MeetingGuest").getFullPathName().toStdString(),
                            { field (invitationField).toStdString() } });
        ASSERT_TRUE (shows ("Подключено: 2"));

        // The guest gets no chance to say goodbye, so the others have to notice its absence
        // themselves.
        second->kill();
        ASSERT_TRUE (shows ("Подключено: 1"));
        ASSERT_TRUE (waitUntil ([this] { return guest.snapshot().peerCount == 1; }));
        EXPECT_TRUE (guestHearsHost());
    }

    void killSoundServer()
    {
        sound.process().kill();
        ASSERT_TRUE (waitUntil (
            [this]
            {
                // Either message will do, since the loss can show up as a stopped driver or as a
                // device that is gone.
                return window.shows ("Аудиодрайвер остановлен. Встреча сохранена")
                       || window.shows ("Выбранное аудиоустройство отключено. Встреча сохранена");
            }));
        EXPECT_FALSE (audioRuns());
        ASSERT_TRUE (waitUntil ([this] { return ! hostAsSeenByGuest().sounding; }));
        EXPECT_TRUE (hostAsSeenByGuest().connected);

        // The new server is kept in the fixture because it has to outlive this function. Assigning
        // tone also lets go of the player that belonged to the dead server.
        tone = newSound.emplace (std::vector<std::string> { "headphones", "speakers" })
                   .playTone ("speakers", 440, 440, 0.5);

        // A start is turned down for as long as the plug-in is busy with the change of device.
        EXPECT_TRUE (waitUntil (
            [this]
            {
                // The command is a toggle: given during a start it would cancel it, and given
                // while audio runs it would stop it. So it is sent only when neither is the case.
                if (! audioRuns() && ! window.startsAudio())
                    window.perform (CommandIds::toggleAudio);

                return audioRuns();
            }));
        EXPECT_TRUE (guestHearsHost());
    }

    void cutNetwork()
    {
        {
            // Packets are dropped for as long as this object lives, so the end of the block mends
            // the network.
            const PacketFilter everything ("iif lo");
            const auto mended = std::chrono::steady_clock::now() + 5s;
            // Waits with waitUntil instead of sleeping, so that the window's messages go on being
            // handled during the five seconds.
            ASSERT_TRUE (waitUntil ([&] { return std::chrono::steady_clock::now() >= mended; }));
            EXPECT_TRUE (waitUntil ([this] { return ! hostAsSeenByGuest().sounding; }, 3s));
        }

        EXPECT_TRUE (guestHearsHost());
        EXPECT_TRUE (shows ("Подключено: 1"));

        // Messages cross again too, and the server has forgotten nobody.
        const auto requestsSoFar = guest.snapshot().httpRequests;
        ASSERT_TRUE (waitUntil ([this] { return guest.requestMetronome ({ .bpm = 77, .playing = true }); }));
        EXPECT_TRUE (waitUntil ([this] { return guest.snapshot().current.playing; }));
        // If 10 requests had been made by then, at least 13 are needed, so the guest has to go on
        // talking to the server.
        EXPECT_TRUE (waitUntil ([&] { return guest.snapshot().httpRequests > requestsSoFar + 2; }));
        EXPECT_EQ (guest.snapshot().peerCount, 1u);
    }

    void killMeetingServer()
    {
        server.stop();
        ASSERT_TRUE (shows ("Связь с сервером потеряна. Встреча закрыта по тайм-ауту."));
        EXPECT_TRUE (waitUntil ([this] { return ! audioRuns() && field (invitationField).isEmpty(); }));
        EXPECT_TRUE (waitUntil ([this] { return ! guest.snapshot().active; }));
    }

    // Declared before tone, so the player is destroyed before the server it plays to.
    std::optional<SoundServer> newSound;
    std::unique_ptr<platform::ChildProcess> tone = sound.playTone ("speakers", 440, 440, 0.5);
};

} // namespace

TEST_F (Faults, AMeetingOutlivesEverythingButItsServerAndNoSettingIsLost)
{
    // A failed ASSERT only returns from the step it is in. This macro ends the test too, as later
    // steps build on earlier ones.
    ASSERT_NO_FATAL_FAILURE (loadInstrument());
    ASSERT_NO_FATAL_FAILURE (hostWithGuest());
    ASSERT_TRUE (guestHearsHost());

    ASSERT_NO_FATAL_FAILURE (killPluginHost());
    ASSERT_NO_FATAL_FAILURE (killSecondGuest());
    ASSERT_NO_FATAL_FAILURE (cutNetwork());
    ASSERT_NO_FATAL_FAILURE (killSoundServer());
    ASSERT_NO_FATAL_FAILURE (killMeetingServer());

    window.restart();

    // Loading the instrument is the one thing that may have added to the settings.
    auto expected = startSettings();
    expected["plugin3.id"] = testInstrument().createIdentifierString();

    for (const auto& [key, value] : expected)
        EXPECT_EQ (window.stored (key), value) << key;
}

} // namespace corvane::test
