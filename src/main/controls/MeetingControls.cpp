/*
 * Builds the controls for creating, joining and leaving a meeting and for the user's name, picture
 * and role. The text fields share one helper for their look, and the constructor then overrides
 * what differs for a single field. No server, name or role is filled in here, so the stored
 * settings have to be applied afterwards.
 */
#include "main/controls/MeetingControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"
#include "ui/Palette.h"

namespace corvane
{

namespace
{
// In characters, not UTF-8 bytes, so a Cyrillic name may be as long as a Latin one.
constexpr int maxNameLength = 32;

// Gives a field its accessible title, colours and vertical centring; it sets no text.
void setUpField (juce::TextEditor& field, const char* title)
{
    field.setTitle (utf8 (title));
    field.setColour (juce::TextEditor::backgroundColourId, Palette::field);
    field.setColour (juce::TextEditor::textColourId, Palette::text);
    field.setColour (juce::TextEditor::outlineColourId, Palette::border);
    field.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    field.setJustification (juce::Justification::centredLeft);
}
} // namespace

MeetingControls::MeetingControls()
{
    setUpButton (createButton, { "Создать встречу" });
    setUpButton (joinButton, { "Войти по ссылке" });
    setUpButton (copyButton,
                 { .text = "Копировать приглашение", .tooltip = "Копировать действующую ссылку на встречу" });

    setUpButton (leaveButton, { "Выйти" });
    leaveButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff492b36));
    leaveButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffa2ab));

    setUpField (serverField, "HTTPS-сервер встреч");
    setUpField (invitationField, "Ссылка на встречу");
    // An invitation link can be longer than the field is wide, so it wraps. The top-left
    // justification must come after setUpField, which would otherwise centre the text again.
    invitationField.setMultiLine (true, true);
    invitationField.setJustification (juce::Justification::topLeft);
    invitationField.setFont (13.0f);
    invitationField.setTextToShowWhenEmpty (utf8 ("Вставьте ссылку организатора"), Palette::secondaryText);
    setUpField (nameField, "Ваше имя во встрече");
    // Cuts off typed and pasted input only; a name set from code is not shortened by this.
    nameField.setInputRestrictions (maxNameLength);

    setUpButton (renameButton, { "Сохранить имя" });
    setUpButton (avatarButton,
                 { .text = "Выбрать аватар",
                   .tooltip = "Выберите изображение для галереи участников, когда ваша камера выключена." });

    setUpBox (roleBox, "Режим: музыкант, преподаватель или ученик");
    addItems (roleBox, { { musicianId, "Музыкант" }, { teacherId, "Преподаватель" }, { studentId, "Ученик" } });

    setUpButton (relayToggle, { .text = "Только TURN",
                                .tooltip = "Передавать медиа только через TURN. В режиме авто ICE выбирает прямой путь "
                                           "или TURN при необходимости." });
}

} // namespace corvane
