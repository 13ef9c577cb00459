/*
 * Polls the update controller four times a second and turns its status into Russian text and into
 * enabled or disabled buttons. A click on check, download or cancel only passes a request on, and
 * its effect appears with the next poll. A meeting stops new checks and downloads but not the
 * cancelling of one that is running. Installing is left to the function that the caller supplies.
 */
#include "update/UpdateWindow.h"

#include "core/BuildInfo.h"
#include "core/Text.h"

namespace corvane
{
namespace
{

using State = UpdateController::State;

// Only a failure shows the controller's own message, which is in English. There is no default
// case, so that a compiler can warn about a new state; idle leaves the switch for the general text
// below.
juce::String describe (const UpdateController::Status& status)
{
    switch (status.state)
    {
        case State::checking: return utf8 ("Проверяем официальный выпуск…");
        case State::upToDate: return utf8 ("У вас актуальная версия.");
        case State::available: return utf8 ("Есть обновление · ") + juce::File::descriptionOfSizeInBytes (status.size);
        // Progress runs from 0 to 1, so 0.25 is shown as 25%.
        case State::downloading: return utf8 ("Загрузка: ") + formatFixed (status.progress * 100.0, 0) + "%";
        case State::ready: return utf8 ("Пакет проверен. Установка закроет Corvane и откроет установщик ОС.");
        case State::cancelled: return utf8 ("Загрузка отменена. Можно проверить выпуск и скачать снова.");
        case State::failed: return utf8 ("Обновление недоступно: ") + status.message;
        case State::idle: break;
    }

    return utf8 ("Проверка и загрузка выполняются вне встречи.");
}

juce::String describeVersions (const UpdateController::Status& status)
{
    auto text = utf8 ("Установлено: ") + build::version + utf8 (" · ") + juce::String (build::number);

    // The controller clears the release when a check starts, so this half disappears until a
    // release is known again.
    if (status.version.isNotEmpty())
        text << utf8 ("    Доступно: ") << status.version << utf8 (" · ") << status.buildNumber;

    return text;
}

} // namespace

UpdateWindow::UpdateWindow (juce::LookAndFeel& look, std::shared_ptr<UpdateController> controllerToShow,
                            std::function<bool()> busyFunction, std::function<void()> install)
    : SecondaryWindow (utf8 ("Обновления"), look, closeButton, Palette::surface),
      checkButton (utf8 ("Проверить")),
      downloadButton (utf8 ("Скачать")),
      installButton (utf8 ("Установить обновление")),
      cancelButton (utf8 ("Отменить загрузку")),
      controller (std::move (controllerToShow)),
      isBusy (std::move (busyFunction))
{
    // Positions within the content, with a margin of 18. The three buttons in a row end at 354 +
    // 198 = 552, like the wide controls at 18 + 534. `verifyLayout` fails if a change here makes
    // two controls overlap or leave the area.
    const std::pair<juce::Component&, juce::Rectangle<int>> places[] = {
        { versionLabel, { 18, 12, 534, 26 } },     { messageLabel, { 18, 42, 534, 54 } },
        { notesEditor, { 18, 108, 534, 170 } },    { checkButton, { 18, 294, 160, 32 } },
        { downloadButton, { 186, 294, 160, 32 } }, { cancelButton, { 354, 294, 198, 32 } },
        { installButton, { 18, 340, 534, 32 } },
    };

    for (const auto& [control, bounds] : places)
    {
        content.addAndMakeVisible (control);
        control.setBounds (bounds);
    }

    // Keeps the label from squeezing long text to make it fit.
    messageLabel.setMinimumHorizontalScale (1.0f);
    notesEditor.setMultiLine (true);
    notesEditor.setReadOnly (true);
    notesEditor.setScrollbarsShown (true);
    notesEditor.setTitle (utf8 ("Изменения и сведения об установке"));

    // A button's state can be a quarter of a second old, so the click asks again.
    checkButton.onClick = [this] { isBusy() || controller->check(); };
    downloadButton.onClick = [this] { isBusy() || controller->download(); };
    // Needs no meeting test, as it starts nothing.
    cancelButton.onClick = [this] { controller->cancel(); };
    installButton.onClick = std::move (install);

    content.setSize (570, 390);
    // The content is a member, so the window must not delete it. `true` fits the window to the
    // content, and the next line uses the size that results.
    setContentNonOwned (&content, true);
    setFirstSize (getWidth(), getHeight());

    // Fills the controls at once instead of after the first quarter of a second.
    timerCallback();
    startTimerHz (4);
}

void UpdateWindow::timerCallback()
{
    // One copy serves the texts and the buttons, so they cannot contradict each other within a
    // poll.
    const auto status = controller->state();
    const auto busy = isBusy();

    versionLabel.setText (describeVersions (status), juce::dontSendNotification);
    messageLabel.setText (busy ? utf8 ("Обновление отложено до окончания встречи.") : describe (status),
                          juce::dontSendNotification);
    notesEditor.setText (
        status.notes
            + utf8 ("\n\nУстановка сохраняет настройки. Для portable-копии используйте затем установленный "
                    "Corvane из меню приложений. Возможен системный запрос подтверждения. Отмена "
                    "установщика оставляет прежнюю версию."),
        false);

    checkButton.setEnabled (! busy && ! status.isWorking());
    downloadButton.setEnabled (! busy && status.state == State::available);
    installButton.setEnabled (! busy && status.state == State::ready);
    // Does not depend on the meeting, so that a download already running can still be stopped.
    cancelButton.setEnabled (status.isWorking());
}

bool UpdateWindow::verifyLayout (bool busy)
{
    // Brings the buttons up to date without waiting for the timer.
    timerCallback();
    juce::RectangleList<int> taken;

    for (const auto* child : content.getChildren())
    {
        const auto bounds = child->getBounds();

        // Each control is compared with those before it, which covers every pair. An empty
        // rectangle is refused by itself, as it would overlap nothing.
        if (bounds.isEmpty() || ! content.getLocalBounds().contains (bounds) || taken.intersectsRectangle (bounds))
            return false;

        taken.add (bounds);
    }

    // `busy` is what the test expects `isBusy` to report: checking must be possible exactly when
    // it is false.
    return checkButton.isEnabled() != busy && ! downloadButton.isEnabled() && ! installButton.isEnabled()
           && ! cancelButton.isEnabled() && notesEditor.isReadOnly();
}

} // namespace corvane
