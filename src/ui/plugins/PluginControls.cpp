/*
 * Builds and arranges the panel for choosing, loading and controlling a plugin. The constructor
 * sets the fixed texts, adds the children and then gives the panel its smallest size, which brings
 * about the first layout. resized cuts rows from the top of a block of fixed height, and paint
 * draws the heading in the space kept above them. The buttons get no handlers here.
 */
#include "ui/plugins/PluginControls.h"

#include "core/Text.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{

constexpr int margin = 24;
constexpr int gap = 10;
constexpr int rowHeight = 32;
constexpr juce::uint32 headingArgb = 0xffeaf0f6;

} // namespace

PluginControls::PluginControls()
{
    // The ids run 1, 2, 3 in the order of the list, because a combo box keeps 0 for no selection.
    for (const auto* source : { "Микрофон · аудиоэффект", "Гитара / аудиовход · эффект", "Клавиши · MIDI-инструмент" })
        sourceBox.addItem (utf8 (source), sourceBox.getNumItems() + 1);

    sourceBox.setTitle (utf8 ("Источник обработки VST"));
    pluginBox.setTitle (utf8 ("Установленные совместимые плагины"));
    pluginBox.setTextWhenNothingSelected (utf8 ("Нажмите «Найти плагины»"));
    programBox.setTitle (utf8 ("Пресеты плагина"));
    programBox.setTextWhenNothingSelected (utf8 ("Пресеты выбираются в окне плагина"));

    scanButton.setButtonText (utf8 ("Найти плагины"));
    scanButton.setTooltip (
        utf8 ("Каждый VST3 проверяется отдельным процессом с тайм-аутом. Поиск не запускается автоматически."));
    loadButton.setButtonText (utf8 ("Загрузить"));
    removeButton.setButtonText (utf8 ("Убрать"));
    editorButton.setButtonText (utf8 ("Окно плагина"));
    saveButton.setButtonText (utf8 ("Сохранить звук"));
    restartButton.setButtonText (utf8 ("Перезапустить плагин"));

    informationLabel.setFont (juce::Font (14.0f));
    // Keeps the letters at full width, so that long text is not squeezed to fit the label.
    informationLabel.setMinimumHorizontalScale (1.0f);
    helpLabel.setFont (juce::Font (13.0f));
    helpLabel.setColour (juce::Label::textColourId, Palette::mutedText);
    helpLabel.setText (
        utf8 ("VST3 и его окно работают в отдельном процессе. При сбое заглушается только источник.\n"
              "«Перезапустить» восстанавливает последний сохранённый звук, не прерывая встречу.\n"
              "Мост добавляет 2 блока задержки только источнику с плагином. Сохраняйте пресет после остановки."),
        juce::dontSendNotification);

    // The children have different types, so the list names the common base pointer type that the
    // loop needs.
    for (auto* child : std::initializer_list<Component*> { &sourceBox, &pluginBox, &scanButton, &loadButton,
                                                           &removeButton, &editorButton, &bypassToggle, &programBox,
                                                           &saveButton, &restartButton, &informationLabel, &helpLabel })
        addAndMakeVisible (child);

    // Comes after the children have been set up, since a change of size calls resized at once.
    setSize (minWidth, minHeight);
}

void PluginControls::paint (juce::Graphics& g)
{
    g.fillAll (Palette::deepBackground);
    g.setColour (juce::Colour (headingArgb));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (utf8 ("Инструменты и плагины"), margin, 18, getWidth() - 2 * margin, 30,
                juce::Justification::centredLeft);
}

void PluginControls::resized()
{
    constexpr int headingHeight = 40, sideButtonWidth = 180;
    // The rows use the height of the smallest size, so a taller panel leaves its extra space empty
    // at the bottom instead of stretching the help text. They begin at y = 24 + 40 = 64, below the
    // heading, which ends at 48.
    auto area = getLocalBounds().reduced (margin).removeFromTop (minHeight - 2 * margin).withTrimmedTop (headingHeight);

    // Takes the row and its gap off the shared area and returns the row without the gap: a height
    // of 32 with a gap of 10 uses up 42. The order of the calls below is therefore the order on
    // screen.
    const auto takeRow = [&area] (int height, int gapBelow)
    { return area.removeFromTop (height + gapBelow).withTrimmedBottom (gapBelow); };

    const auto placeBoxAndButton = [] (juce::Rectangle<int> row, Component& box, Component& button)
    {
        // The button is cut off first at its fixed width, and the box takes the rest, less the
        // gap.
        button.setBounds (row.removeFromRight (sideButtonWidth));
        box.setBounds (row.withTrimmedRight (gap));
    };

    sourceBox.setBounds (takeRow (rowHeight, gap));
    placeBoxAndButton (takeRow (rowHeight, gap), pluginBox, scanButton);

    auto actions = takeRow (rowHeight, 12);

    // With their gaps the three buttons take 155 + 130 + 165 = 450 pixels, and the bypass toggle
    // gets what remains of the row.
    for (const auto& [button, width] :
         { std::pair { &loadButton, 145 }, { &removeButton, 120 }, { &editorButton, 155 } })
        button->setBounds (actions.removeFromLeft (width + gap).withTrimmedRight (gap));

    bypassToggle.setBounds (actions);
    placeBoxAndButton (takeRow (rowHeight, 8), programBox, saveButton);
    restartButton.setBounds (takeRow (30, gap));
    informationLabel.setBounds (takeRow (78, 8));
    // The rows above use 294 pixels, so the help text starts at y = 358 and fills the rest of the
    // block. A row added or made higher above takes its space from here.
    helpLabel.setBounds (area);
}

} // namespace corvane
