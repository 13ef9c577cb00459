/*
 * Looks for updates, offers them and hands over to the installer, while a busy meeting holds all
 * of this back. The timer calls pollUpdates, which makes the daily check and marks the help
 * button. After installUpdate has the file verified on a background thread, handOverToInstaller
 * continues on the message thread. Until configureUpdates has created the controller, the polling,
 * window and install methods return at once.
 */
#include "core/Text.h"
#include "main/MainComponent.h"
#include "main/SettingsKeys.h"
#include "ui/plugins/PluginWindow.h"
#include "update/UpdateWindow.h"

namespace corvane
{

void MainComponent::configureUpdates (const UpdateConfig& config)
{
    osMajorVersion = config.osVersion.getIntValue();
    updateController = std::make_shared<UpdateController> (config);
}

bool MainComponent::isMeetingBusy() const
{
    return meetingSnapshot.active || diagnosticLog.hasSession() || audioStartPending;
}

void MainComponent::pollUpdates()
{
    // The first ten seconds belong to the user, who may be about to join a lesson.
    constexpr auto quietTicks = 250;
    constexpr auto dayMs = 86'400'000;

    if (updateController == nullptr)
        return;

    // Read before the cancel or check below, so their effect on the help button shows at the next
    // poll.
    const auto state = updateController->state().state;

    if (isMeetingBusy())
    {
        updateController->cancel();
    }
    else if (timerTicks > quietTicks && ! std::exchange (dailyUpdateCheckDecided, true))
    {
        // Reached once at most, because the condition sets the flag. A meeting during the quiet
        // time does not use up this chance, since the busy branch comes first.
        const auto now = juce::Time::currentTimeMillis();
        const auto last = settings.getValue (SettingsKey::updateLastCheck).getLargeIntValue();

        // A last check in the future means the clock was set back; without this case no check
        // would run until that time came round again. The time is stored only if check() reports
        // success.
        if ((last > now || last <= now - dayMs) && updateController->check())
            settings.setValue (SettingsKey::updateLastCheck, juce::String (now));
    }

    const auto offered = state == UpdateController::State::available || state == UpdateController::State::ready;
    header.helpButton.setButtonText (utf8 (offered ? "Помощь ●" : "Помощь"));
}

void MainComponent::showUpdates()
{
    if (updateController == nullptr)
        return;

    if (updateWindow == nullptr)
        updateWindow = std::make_unique<UpdateWindow> (
            mainLookAndFeel, updateController, [this] { return isMeetingBusy(); }, [this] { installUpdate(); });

    updateWindow->present();
}

void MainComponent::installUpdate()
{
    if (updateController == nullptr || isMeetingBusy() || installInProgress)
        return;

    // Reading the whole installer again would freeze the window.
    installInProgress = juce::Thread::launch (
        [controller = updateController, self = SafePointer<MainComponent> (this)]
        {
            juce::String error;
            // The shared pointer lets the callback be copied without copying the held file.
            const auto installer =
                std::make_shared<std::optional<platform::HeldFile>> (controller->verifiedInstaller (error));

            // Components belong to the message thread, so the window pointer is tested and used
            // there.
            juce::MessageManager::callAsync (
                [self, installer, error]
                {
                    if (self != nullptr)
                        self->handOverToInstaller (*installer, error);
                });
        });

    if (! installInProgress)
        setStatusLine (utf8 ("Не удалось начать проверку установщика. Повторите попытку."));
}

void MainComponent::handOverToInstaller (const std::optional<platform::HeldFile>& installer, const juce::String& error)
{
    // Cleared before any return, so that each outcome allows another attempt.
    installInProgress = false;

    // A meeting may have begun while the file was being verified.
    if (isMeetingBusy())
        return;

    if (! installer)
        return setStatusLine (utf8 ("Установка заблокирована: ") + error);

    stopLocalMedia();

    if (pluginWindow != nullptr)
        pluginWindow->scheduleStateSave();

    // Saved before the installer starts, because a successful start makes the application quit.
    saveSettings();

    if (! installer->start ({ "/CORVANEUPDATE" }))
        setStatusLine (utf8 ("Установщик не открылся. Corvane сохранён; звук можно включить снова."));
    else if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

} // namespace corvane
