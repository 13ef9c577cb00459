/*
 * Takes an update from the check through the download to the start of the installer, against a
 * local ReleaseServer, and tests when the automatic check runs. The buttons sit in a top-level
 * window of their own, where MainRig does not look, so UpdateFlow searches JUCE's list of windows
 * for them. Results show in the main window's messages, in the files of a temporary data folder
 * and in the installer's record.
 */
#include "MainRig.h"

#include "main/SettingsKeys.h"

#include "support/VirtualDisplay.h"
#include "update/ReleaseServer.h"
#include "update/UpdateWindow.h"

namespace corvane::test
{
namespace
{

struct UpdateFlow : testing::Test
{
    /** Waits until the updates window offers the button, and presses it. */
    void press (const char* text)
    {
        // Given before each search, because updatesButton() throws if no updates window is open.
        window.perform (CommandIds::checkUpdates);
        auto& button = updatesButton (text);
        ASSERT_TRUE (waitUntil ([&] { return button.isEnabled(); })) << text;
        button.onClick();
    }

    static juce::Button& updatesButton (const char* text)
    {
        for (auto i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* updates = dynamic_cast<UpdateWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                for (auto* child : updates->getContentComponent()->getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (child);
                        button && button->getButtonText() == utf8 (text))
                        return *button;

        throw std::runtime_error (text);
    }

    // The second press waits for its button, and thereby for the end of the check that the first
    // one began.
    void download()
    {
        press ("Проверить");
        press ("Скачать");
    }

    // Unfinished files count as well: a stalled download is noticed by its file here.
    juce::Array<juce::File> downloads() const
    {
        return data.folder().findChildFiles (juce::File::findFiles, true, "Corvane*");
    }

    // The order matters: the display, the data folder and the server must be there before the
    // window is built, and they outlast it.
    const VirtualDisplay display;
    const TempFolder data;
    const ScopedVariable dataFolder { "LOCALAPPDATA", data.path() };
    ReleaseServer server;
    MainRig window { {}, { .updates = server.config() } };
};

} // namespace

TEST_F (UpdateFlow, TheInstallerRunsOnlyIfItIsStillThereAndStarts)
{
    download();
    ASSERT_TRUE (waitUntil ([] { return updatesButton ("Установить обновление").isEnabled(); }));
    // Deleted only after the button was offered, so the file vanishes between the download and the
    // installation.
    downloads()[0].deleteFile();
    press ("Установить обновление");
    ASSERT_TRUE (
        waitUntil ([&] { return window.shows ("Установка заблокирована: Installer size or path is invalid."); }));

    // Cut to 100 bytes, the installer is published as a release of its own. It therefore passes
    // the download and fails only when it is started, with another message than the missing file.
    server.publish (ReleaseServer::standInInstaller().substr (0, 100));
    download();
    press ("Установить обновление");
    ASSERT_TRUE (waitUntil ([&] { return window.shows ("Установщик не открылся."); }));
    EXPECT_FALSE (ReleaseServer::installRecord().exists());

    server.publish (ReleaseServer::standInInstaller());
    download();
    press ("Установить обновление");
    EXPECT_TRUE (waitUntil ([] { return ReleaseServer::installRecord().loadFileAsString() == "/CORVANEUPDATE\n"; }));
}

TEST_F (UpdateFlow, AnAttemptToMeetStopsADownload)
{
    press ("Проверить");
    // The check must be over before the server stalls, or it would hang itself and the download
    // would never be offered.
    ASSERT_TRUE (waitUntil ([] { return updatesButton ("Скачать").isEnabled(); }));
    server.stalled = true;
    press ("Скачать");
    ASSERT_TRUE (waitUntil ([&] { return ! downloads().isEmpty(); }));

    window.perform (CommandIds::createMeeting);
    EXPECT_TRUE (waitUntil ([&] { return downloads().isEmpty(); }));
}

TEST (UpdateSchedule, ChecksSoonAfterStartWhenTheLastCheckIsADayOldOrLiesInTheFuture)
{
    constexpr juce::int64 dayMs = 86'400'000;
    const VirtualDisplay display;
    const TempFolder data;
    const ScopedVariable dataFolder { "LOCALAPPDATA", data.path() };
    const ReleaseServer server;
    const auto startedAt = juce::Time::currentTimeMillis();

    // With a check due a day after the last one, the first value is due at once. The second, as
    // left by a clock that was set back, would put the check off for two days if it were believed.
    for (const auto lastCheck : { startedAt - dayMs, startedAt + dayMs })
    {
        {
            // The server offers a newer release, which the help command announces once it has been found.
            const MainRig window ({ { SettingsKey::updateLastCheck, juce::String (lastCheck) } },
                                  { .updates = server.config() });
            EXPECT_TRUE (waitUntil ([&] { return window.command (CommandIds::help).shortName == utf8 ("Помощь ●"); }))
                << lastCheck - startedAt;
        }

        // Read after the window's scope has ended, since its destruction saves the settings. The
        // old value would fail the lower bound and the future one the upper, so only a time taken
        // during this test passes.
        const auto storedCheck =
            readSetting (SettingsStorage::forUser().file, SettingsKey::updateLastCheck).getLargeIntValue();
        EXPECT_GE (storedCheck, startedAt);
        EXPECT_LE (storedCheck, juce::Time::currentTimeMillis());
    }
}

} // namespace corvane::test
