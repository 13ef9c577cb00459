/*
 * Gives the header's buttons their fixed texts, without handlers or positions. The microphone and
 * camera toggles get none here, because their texts depend on the current state.
 */
#include "main/controls/HeaderControls.h"

#include "main/controls/ControlSetUp.h"

namespace corvane
{

HeaderControls::HeaderControls()
{
    setUpButton (lessonPageButton, { "Занятие" });
    setUpButton (galleryPageButton, { "Галерея" });
    setUpButton (createButton, { "Создать встречу" });
    setUpButton (joinButton, { "Войти по ссылке" });
    setUpButton (inviteButton, { "Пригласить" });
    setUpButton (devicesButton, { "Устройства" });
    setUpButton (meetingButton, { "Встреча" });
    setUpButton (helpButton, { .text = "Помощь", .tooltip = "Руководство пользователя · F1 · доступно без интернета" });
}

} // namespace corvane
