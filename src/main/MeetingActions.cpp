/*
 * Takes the user into a meeting and out of it, and keeps the name, role and avatar they appear
 * with. Creating and joining both open a log session, check the address and meet in
 * `startMeeting`, which calls the meeting session only once audio runs. `meetingStartAccepted`
 * bridges the time until the tick's snapshot shows the meeting, and `serverFromLink` marks a
 * server address that came from a link. Leaving, and a start that the session turns down, both end
 * in `stopLocalMedia`.
 */
#include "core/AvatarTable.h"
#include "core/BuildInfo.h"
#include "core/Text.h"
#include "main/MainComponent.h"
#include "main/SettingsKeys.h"
#include "meeting/GeneratedName.h"
#include "meeting/MeetingInvite.h"
#include "ui/avatars/AvatarWindow.h"

namespace corvane
{

void MainComponent::connectMeetingControls()
{
    meeting.createButton.onClick = [this] { createMeeting(); };
    meeting.joinButton.onClick = meeting.invitationField.onReturnKey = [this] { joinMeeting(); };
    meeting.renameButton.onClick = meeting.nameField.onReturnKey = [this] { renameSelf(); };
    meeting.copyButton.onClick = [this] { copyInvitation(); };
    meeting.leaveButton.onClick = [this] { leaveOrEndMeeting(); };
    meeting.avatarButton.onClick = [this] { showAvatarPicker(); };
    // The `setText` calls on this field below pass `false` and so do not get here. An edit by the
    // user does, and makes the address their own.
    meeting.serverField.onTextChange = [this] { serverFromLink = false; };

    // With nothing selected the index is -1, for which a StringArray returns an empty string: the
    // user's own id.
    keyboard.partnerBox.onChange = [this] { partnerId = partnerIds[keyboard.partnerBox.getSelectedItemIndex()]; };
}

bool MainComponent::isMeetingUnderWay() const
{
    return meetingSnapshot.active || meetingStartAccepted;
}

void MainComponent::createMeeting()
{
    // While an earlier attempt still waits for audio, the session has accepted nothing yet.
    // Without the second test, another click would begin a second attempt beside it.
    if (isMeetingUnderWay() || audioStartPending)
        return;

    // Opened before the address is checked, so that a refusal is logged too.
    const auto session = beginMeetingDiagnostics (false);

    // A new meeting is not created on a server that a link put in the field. The stored server
    // returns, or the built-in default if none is stored.
    if (std::exchange (serverFromLink, false))
        meeting.serverField.setText (settings.getValue (SettingsKey::server, utf8 (build::defaultServer)), false);

    // Spaces go first, then every slash at the end: " host// " becomes "host".
    const auto url = meeting.serverField.getText().trim().trimCharactersAtEnd ("/");

    if (! isAllowedServerUrl (url))
        return refuseAttempt (utf8 ("Проверка адреса: укажите HTTPS-адрес сервера без пути и параметров. "
                                    "Запрос на сервер ещё не отправлен."));

    startMeeting (&MeetingSession::host, url, session);
}

void MainComponent::joinMeeting()
{
    if (isMeetingUnderWay() || audioStartPending)
        return;

    const auto session = beginMeetingDiagnostics (true);
    const auto invitation = meeting.invitationField.getText();
    MeetingInvite invite;

    if (! parseMeetingInvite (invitation, invite))
        return refuseAttempt (utf8 ("Проверка приглашения: ссылка некорректна или неполна. Скопируйте её целиком "
                                    "у организатора. Запрос на сервер ещё не отправлен."));

    // By joining, the user has chosen this server themselves, so its address no longer counts as
    // one that only a link put there.
    meeting.serverField.setText (invite.server, false);
    serverFromLink = false;
    startMeeting (&MeetingSession::join, invitation, session);
}

// `start` is `MeetingSession::host` or `MeetingSession::join`, which take the same arguments;
// `address` is a server for the one and a whole invitation for the other.
void MainComponent::startMeeting (MeetingStart start, const juce::String& address, std::uint64_t session)
{
    const auto [name, role] = saveNameAndRole();

    // The completion may run after this method has returned, so it holds copies. This includes
    // `address`, which is a reference to the caller's local string.
    prepareMeetingAudio (
        [=, this]
        {
            meetingStartAccepted =
                (meetingSession.*start) (address, meeting.relayToggle.getToggleState(), name, role, session);

            if (! meetingStartAccepted)
            {
                // Audio already runs for the meeting that did not come about.
                stopLocalMedia();
                refuseAttempt (utf8 ("Не удалось начать встречу. Повторите попытку."));
            }
        });
}

void MainComponent::refuseAttempt (const juce::String& reason)
{
    // The line is soon overwritten by other messages; `lastStatus` keeps the reason for the
    // devices page.
    setStatusLine (lastStatus = reason);
    diagnosticLog.endSession (diagnosticsSession, DiagnosticLog::EndReason::failed);
}

juce::String MainComponent::chosenRole() const
{
    switch (meeting.roleBox.getSelectedId())
    {
        case MeetingControls::teacherId: return "teacher";
        case MeetingControls::studentId: return "student";
        // Also the answer when nothing is selected, as the box's id is then 0.
        default: return "musician";
    }
}

std::pair<juce::String, juce::String> MainComponent::saveNameAndRole()
{
    auto name = normaliseDisplayName (meeting.nameField.getText());

    // An empty name does not stop a start, unlike in `renameSelf`. The generated one is put into
    // the field and stored, so the next start uses it again.
    if (name.isEmpty())
        name = generateDisplayName();

    meeting.nameField.setText (name);
    settings.setValue (SettingsKey::displayName, name);
    settings.setValue (SettingsKey::lessonRole, meeting.roleBox.getSelectedId());
    return { name, chosenRole() };
}

void MainComponent::openLink (const juce::String& link)
{
    if (isMeetingUnderWay())
        return setStatusLine (utf8 ("Сначала выйдите из текущей встречи."));

    MeetingInvite invite;

    if (! parseMeetingInvite (link, invite))
        return setStatusLine (utf8 ("Некорректная ссылка на встречу."));

    // A start that still waits for audio would otherwise go on to enter the earlier meeting after
    // the fields have changed.
    cancelAudioStart();

    // The user's own server waits in the settings, for the next meeting that they create.
    storeOwnServer();
    serverFromLink = true;

    // Passing `false` matters: a change message would clear the flag that was just set.
    meeting.serverField.setText (invite.server, false);
    // Rebuilt from the three parsed parts, so that anything else in `link` does not reach the
    // field.
    meeting.invitationField.setText (invite.server + "/#room=" + invite.room + "&key=" + invite.key);

    setStudioView (StudioPage::lesson);
    showSidePanel (SidePanelPage::meeting);
    setStatusLine (utf8 ("Ссылка готова. Проверьте устройства и нажмите «Войти по ссылке»."));
}

void MainComponent::leaveOrEndMeeting()
{
    // Only the host of a live meeting is asked; everyone else leaves at once.
    if (! meetingSnapshot.live || ! meetingSnapshot.host)
        return leaveMeeting();

    // By the time of the answer this meeting may be over, and another one running.
    const auto onAnswer = [self = SafePointer<MainComponent> (this), link = currentInvitation()] (int result)
    {
        // The pointer is null if the component has gone in the meantime. The link identifies the
        // meeting: if the question was about A and B runs now, the links differ and B goes on.
        if (result == 1 && self != nullptr && self->meetingSnapshot.live && self->meetingSnapshot.host
            && self->currentInvitation() == link)
            self->leaveMeeting();
    };

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (utf8 ("Завершить встречу для всех?"))
                                      .withMessage (utf8 ("Все участники будут отключены. Ссылка перестанет работать."))
                                      .withButton (utf8 ("Завершить для всех"))
                                      .withButton (utf8 ("Отмена"))
                                      .withAssociatedComponent (this),
                                  onAnswer);
}

// Leaves `meetingStartAccepted` alone, so `isMeetingUnderWay` can stay true until a tick has seen
// the end.
void MainComponent::leaveMeeting()
{
    keepAwake (false);
    meetingSession.leave (meetingSnapshot.host);
    stopLocalMedia();
}

void MainComponent::stopLocalMedia()
{
    // Cancelled before the stop, or a pending start could turn audio on again afterwards.
    cancelAudioStart();
    audioEngine.stop();
    closeCamera();
}

void MainComponent::keepAwake (bool wanted)
{
    // `awakeWanted` holds the wish and not the outcome. After a refused request, another call with
    // `true` returns here, so neither the request nor the message is repeated until a call with
    // `false`.
    if (std::exchange (awakeWanted, wanted) == wanted)
        return;

    if (! wanted)
        powerRequest.release();
    else if (! powerRequest.acquire())
        setStatusLine (utf8 ("ОС не приняла запрос удержания экрана для встречи."));
}

juce::String MainComponent::currentInvitation() const
{
    if (! meetingSnapshot.active || ! meetingSnapshot.live)
        return {};

    return meetingSnapshot.inviteUrl.isNotEmpty() ? meetingSnapshot.inviteUrl : meeting.invitationField.getText();
}

void MainComponent::copyInvitation()
{
    // Outside a live meeting the link is empty, and the clipboard keeps what it had.
    if (const auto link = currentInvitation(); link.isNotEmpty())
    {
        juce::SystemClipboard::copyTextToClipboard (link);
        setStatusLine (utf8 ("Приглашение скопировано. Отправьте его участнику."));
    }
}

void MainComponent::renameSelf()
{
    const auto name = normaliseDisplayName (meeting.nameField.getText());

    if (name.isEmpty())
        return setStatusLine (utf8 ("Введите имя: от 1 до 32 символов."));

    // The session is asked first. If it declines, the field and the stored name stay as they are.
    // Outside a meeting the name is only stored.
    if (meetingSnapshot.active && ! meetingSession.rename (name))
        return setStatusLine (utf8 ("Имя пока не изменено. Дождитесь входа во встречу и повторите."));

    meeting.nameField.setText (name, false);
    settings.setValue (SettingsKey::displayName, name);
    setStatusLine (utf8 (meetingSnapshot.live ? "Новое имя принято. Обновляю его у участников." : "Имя сохранено."));
    updateGallery();
}

void MainComponent::showAvatarPicker()
{
    if (avatarWindow == nullptr)
        avatarWindow =
            std::make_unique<AvatarWindow> (mainLookAndFeel, [this] (const juce::String& id) { setAvatar (id); });

    // Set at each opening, since the window is kept and the avatar may have changed since.
    avatarWindow->setSelected (avatarId);
    avatarWindow->present();
}

void MainComponent::setAvatar (const juce::String& id)
{
    const auto& row = AvatarTable[static_cast<std::size_t> (avatarIndex (id.toRawUTF8()))];

    // The id comes from the table row that was found, not from the argument, so the settings and
    // the session only ever get an id from the table.
    avatarId = row.id;
    settings.setValue (SettingsKey::avatar, avatarId);
    meetingSession.setAvatar (avatarId);
    meeting.avatarButton.setButtonText (utf8 ("Аватар: ") + utf8 (row.displayName));
    updateGallery();
}

} // namespace corvane
