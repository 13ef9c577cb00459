/*
 * Lays out the side panel: a title, page buttons and a scrolling column of controls, or the
 * processing panel with the device controls of one source. The rows are built afresh from the
 * current state, shownRows drops those not on offer, and placeColumn gives the rest their
 * positions. placeSettingsPanel is the entry point and divides the area, handing it to
 * placeProcessing when no page is open. placeColumn also works out the preview bounds that the
 * camera code uses.
 */
#include "main/MainComponent.h"

#include "core/Text.h"
#include "ui/processing/ProcessingPanel.h"

namespace corvane
{
namespace
{
constexpr int sideMargin = 4;
constexpr int detailsButtonHeight = 26;
constexpr int cameraPreviewHeight = 184;

/** By `GainStage`. */
constexpr std::array<const char*, GainStage::count> sourceTitles { "Микрофон", "Инструмент", "Наушники · Только мне",
                                                                   "Клавиши", "Метроном" };

const char* pageTitle (SidePanelPage page, bool compactStudio)
{
    if (page == SidePanelPage::none)
        return "Обработка";

    if (page == SidePanelPage::diagnostics)
        return "Диагностика";

    return page == SidePanelPage::devices && compactStudio ? "Аудиоустройства" : "Настройки";
}

/** What a label needs to show all of its text at this width. */
int wrappedHeight (const juce::Label& label, int width)
{
    // The text wraps inside the border, so the border comes off the width and goes back onto the
    // height. A label 200 wide with 5 on each side wraps at 190.
    const auto border = label.getBorderSize();
    return wrappedTextHeight (label.getFont(), label.getText(), width - border.getLeftAndRight())
           + border.getTopAndBottom();
}
} // namespace

// The order here is the order on screen. A row without a height gets the default from placeColumn,
// and one without a caption takes no space for it.
std::vector<ColumnRow> MainComponent::pageRows (SidePanelPage page)
{
    switch (page)
    {
        case SidePanelPage::meeting:
            return { { &meeting.copyButton },
                     { &meeting.createButton },
                     { &meeting.invitationField, "Приглашение", 58 },
                     { .control = &meeting.joinButton, .offered = ! meetingSnapshot.active },
                     { &meeting.nameField, "Ваше имя" },
                     { &meeting.renameButton },
                     { &meeting.roleBox, "Роль · без дополнительных прав" },
                     { &meeting.avatarButton },
                     { &meeting.serverField, "Сервер встреч" },
                     { &meeting.relayToggle } };

        case SidePanelPage::camera:
            return { { &cameraControls.cameraBox, "Видеоустройство" }, { &cameraControls.cameraButton } };

        case SidePanelPage::devices: return devicesPageRows();

        case SidePanelPage::diagnostics:
            return { { &diagnostics.refreshButton },
                     { &diagnostics.copyButton },
                     { &diagnostics.meetingLogList, "Обезличенные журналы встреч" },
                     { .control = &diagnostics.logStatusLabel, .height = 48 },
                     { &diagnostics.exportButton },
                     { &diagnostics.markerButton },
                     { &diagnostics.folderButton },
                     { &diagnostics.removeButton },
                     { .control = &diagnostics.diagnosticsText, .height = 300 } };

        case SidePanelPage::none: break;
    }

    return {};
}

std::vector<ColumnRow> MainComponent::devicesPageRows()
{
    // The driver panel row needs the advanced toggle, an existing device and a device that has a
    // panel. The null test must stay ahead of the call on the device.
    const bool advanced = devices.advancedToggle.getToggleState();
    const auto* device = audioEngine.mainDevice();

    return {
        { &devices.applyButton },
        { .control = &devices.deviceHintLabel, .height = 64 },
        { &devices.driverBox, "Основной драйвер" },
        { &devices.rateBox, "Частота устройства · сеть 48 кГц" },
        { &devices.bufferBox, "Аудиобуфер" },
        { &devices.inputBox, "Гитара / основной аудиовход" },
        { &devices.outputBox, "Мои наушники" },
        { &devices.microphoneDriverBox, "Драйвер микрофона" },
        { &devices.microphoneDeviceBox, "Отдельный микрофон" },
        { &devices.voiceChannelBox, "Канал микрофона" },
        { &devices.instrumentSourceBox, "Источник инструмента" },
        { &devices.instrumentChannelBox, "Канал инструмента" },
        { &devices.stereoToggle },
        { &devices.midiBox, "MIDI-вход" },
        { &devices.reconnectMidiButton },
        { &devices.midiSoundBox, "Тембр клавиш" },
        { .control = &devices.midiSoundLabel, .height = 56 },
        { &devices.testOutputButton },
        { &devices.advancedToggle },
        { .control = &devices.driverPanelButton,
          .offered = advanced && device != nullptr && device->hasControlPanel() },
        { .control = &devices.calibrationSlider, .caption = "Калибровка задержки выхода · мс", .offered = advanced }
    };
}

/** The part of the devices page that concerns one `GainStage`. */
std::vector<ColumnRow> MainComponent::sourceRows (std::size_t source)
{
    // These are the same controls as on the devices page, not copies. A source without a case here
    // gives no rows, and placeProcessing then leaves out the device part.
    switch (source)
    {
        case GainStage::voice:
            return { { &devices.microphoneDeviceBox, "Вход микрофона" },
                     { &devices.voiceChannelBox, "Канал" },
                     { &devices.microphoneDriverBox, "Драйвер" } };

        case GainStage::instrument:
            return { { &devices.instrumentSourceBox, "Источник" },
                     { &devices.inputBox, "Аудиовход" },
                     { &devices.instrumentChannelBox, "Канал" },
                     { &devices.stereoToggle } };

        case GainStage::output: return { { &devices.outputBox, "Выход" } };
        case GainStage::synth: return { { &devices.midiSoundBox, "Тембр клавиш" }, { &devices.midiBox, "MIDI-вход" } };
        default: return {};
    }
}

std::vector<ColumnRow> MainComponent::shownRows()
{
    // processingSource is read only when processing is inline, so isProcessingInline must not be
    // true while it is empty.
    auto rows = isProcessingInline() ? sourceRows (*processingSource) : pageRows (sidePanelPage);
    // Removed before layout, so that such a row leaves no gap and uses up no caption label.
    std::erase_if (rows, [] (const ColumnRow& row) { return ! row.offered; });
    return rows;
}

void MainComponent::placeSettingsPanel (juce::Rectangle<int> bounds)
{
    const bool isInline = isProcessingInline();
    const auto* title =
        isInline ? sourceTitles[*processingSource] : pageTitle (sidePanelPage, layoutMode().isCompactStudioActive);

    auto area = bounds.reduced (6, 4);
    column.titleLabel.setText (utf8 (title), juce::dontSendNotification);
    column.titleLabel.setBounds (area.removeFromTop (isInline ? 22 : 24));
    area.removeFromTop (4);

    // With no page open the panel shows processing, which has no page buttons.
    if (sidePanelPage == SidePanelPage::none)
        return placeProcessing (area);

    if (sidePanelPage != SidePanelPage::diagnostics)
    {
        // Thirds, unless that would cut the last and longest name.
        auto row = area.removeFromTop (28);
        // At a width of 300 each button gets 100. At 210 a third would be 70, so the last one
        // takes 80 and the other two share the remaining 130 as 65 each.
        column.pageButtons[2].setBounds (row.removeFromRight (std::max (row.getWidth() / 3, 80)));
        column.pageButtons[1].setBounds (row.removeFromRight (row.getWidth() / 2));
        column.pageButtons[0].setBounds (row);
        area.removeFromTop (6);
    }

    placeColumn (area);
}

// Space is taken from the top for devices and the details button, then from the bottom for the
// plugin button. The processing panel gets what is left, so it must come last.
void MainComponent::placeProcessing (juce::Rectangle<int> area)
{
    const bool isInline = isProcessingInline();
    const bool hasDevices = ! shownRows().empty();

    if (hasDevices && ! processingDetailsOpen)
    {
        // The column is placed twice: the inner call measures how tall the rows are, and the outer
        // one sets the final viewport. Rows that need 200 in a room of 150 get 150 and scroll, and
        // the details button keeps its place below.
        const auto room = area.withTrimmedBottom (detailsButtonHeight + 4);
        placeColumn (area.removeFromTop (std::min (placeColumn (room), room.getHeight())));
    }

    if (isInline)
        column.detailsButton.setBounds (area.removeFromTop (detailsButtonHeight));

    // With the details open, the device rows move under the button and get at most half of the
    // remaining height: 100 of 200, but 112 of 300.
    if (hasDevices && processingDetailsOpen)
        placeColumn (area.removeFromTop (std::min (area.getHeight() / 2, 112)));

    if (column.openPluginsButton.isVisible())
    {
        column.openPluginsButton.setBounds (area.removeFromBottom (hasDevices ? 27 : 30));
        area.removeFromBottom (hasDevices ? 0 : 8);
    }

    if (processingPanel != nullptr)
        processingPanel->setBounds (area);
}

// Returns the height of the content, including the gap after the last row, which may exceed the
// viewport. placeProcessing uses it to measure.
int MainComponent::placeColumn (juce::Rectangle<int> viewportBounds)
{
    const bool compact = layoutMode().isCompactStudioActive;
    const int captionHeight = compact ? 16 : 20, captionGap = compact ? 1 : 2, rowGap = compact ? 5 : 10;
    // Room for the scroll bar is set aside whether or not it is needed, so the rows keep their
    // width when it appears.
    const int contentWidth =
        std::max (1, viewportBounds.getWidth() - column.settingsViewport.getScrollBarThickness() - 8);
    const int width = std::max (1, contentWidth - 2 * sideMargin);

    int y = 0;
    // Returns a rectangle at the current y and moves y past it and its gap. In the compact layout
    // a first caption takes 0 to 16, its control 17 to 43, and the next row starts at 48.
    const auto nextRow = [&] (int height, int gapBelow)
    { return juce::Rectangle (sideMargin, std::exchange (y, y + height + gapBelow), width, height); };

    // The caption labels are a fixed supply handed out in order, so there must be at least as many
    // as the captioned rows of the longest page. Those left over are hidden after the loop, or
    // they would show text from a previous page.
    auto caption = column.captions.begin();

    for (const auto& row : shownRows())
    {
        if (row.caption != nullptr)
        {
            caption->setText (utf8 (row.caption), juce::dontSendNotification);
            caption->setBounds (nextRow (captionHeight, captionGap));
            (caption++)->setVisible (true);
        }

        int height = row.height > 0 ? row.height : compact ? 26 : 30;

        // The hint grows with its wrapped text. The diagnostics text fills the rest of the
        // viewport but keeps its own minimum: with 900 in all, y at 400 and a gap of 10, it gets
        // 490.
        if (row.control == &devices.deviceHintLabel)
            height = std::max (height, wrappedHeight (devices.deviceHintLabel, width));
        else if (row.control == &diagnostics.diagnosticsText)
            height = std::max (height, viewportBounds.getHeight() - y - rowGap);

        row.control->setBounds (nextRow (height, rowGap));
    }

    for (; caption != column.captions.end(); ++caption)
        caption->setVisible (false);

    // Worked out even when no camera is open, because finishCameraStart places a new preview with
    // these bounds.
    if (sidePanelPage == SidePanelPage::camera)
        cameraPreviewBounds = nextRow (cameraPreviewHeight, 10);

    if (cameraPreview != nullptr)
        cameraPreview->setBounds (cameraPreviewBounds);

    column.settingsViewport.setBounds (viewportBounds);
    // At least as tall as the viewport, so a short page still fills it.
    column.studioSurface.setSize (contentWidth, std::max (y, viewportBounds.getHeight()));
    return y;
}

} // namespace corvane
