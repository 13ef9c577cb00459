/*
 * Runs the diagnostics page: it lists the stored meeting logs, exports or removes the chosen one,
 * and opens and feeds the log of the current meeting. The combo box and meetingLogFiles go
 * together, since a selected id is a position in that array; refreshMeetingLogs rebuilds both and
 * selectedMeetingLog reads them back. beginMeetingDiagnostics sets diagnosticsSession, which the
 * marker button and the metrics then pass along with what they record. An export runs from the
 * file chooser to the log's callback and comes back to the message thread to report its outcome.
 */
#include "core/BuildInfo.h"
#include "core/Json.h"
#include "core/Text.h"
#include "main/MainComponent.h"
#include "platform/Folders.h"
#include "ui/gallery/GalleryWindow.h"

namespace corvane
{
namespace
{

// Once the session has ended, its file counts as an ordinary stored log, whatever sessionFile()
// returns.
bool isBeingRecorded (const DiagnosticLog& log, const juce::File& file)
{
    return log.hasSession() && file == log.sessionFile();
}

juce::String describeLog (const DiagnosticLog& log, const juce::File& file)
{
    const auto info = log.describeSession (file);
    const auto* stored = info.complete ? " · завершён" : " · неполный";

    // Integer division drops the fraction of a second, so 95,700,000 microseconds is shown as 95.
    // While the log is still being written, the recording mark replaces the complete or incomplete
    // one.
    return file.getLastModificationTime().formatted ("%d.%m %H:%M") + utf8 (" · ")
           + juce::String (info.durationUs / 1'000'000) + utf8 (" с · ") + info.version + utf8 (" · ")
           + juce::File::descriptionOfSizeInBytes (file.getSize())
           + utf8 (isBeingRecorded (log, file) ? " · запись" : stored);
}

const char* describeHealth (const DiagnosticLog& log)
{
    // A fault is reported whether or not a session is open. Only a healthy log leaves the switch,
    // and its text then depends on the session.
    switch (log.health())
    {
        case DiagnosticLog::Health::failure: return "Ошибка записи или сжатия журнала. Занятие продолжается.";
        case DiagnosticLog::Health::sizeLimit: return "Достигнут предел журнала; запись неполная.";
        case DiagnosticLog::Health::queueFull: return "Очередь журнала перегружена; часть диагностики потеряна.";
        case DiagnosticLog::Health::healthy: break;
    }

    return log.hasSession() ? "Локальная диагностика записывается. Звук и видео не записываются."
                            : "Журналы встреч сохраняются локально. Можно выгрузить выбранный ZIP.";
}

} // namespace

// The handlers look up the selection and the session when they run, so they can be connected
// before any log exists.
void MainComponent::connectDiagnosticsControls()
{
    diagnostics.meetingLogList.onChange = [this] { refreshMeetingLogs(); };
    diagnostics.refreshButton.onClick = [this] { diagnostics.diagnosticsText.setText (connectionReport(), false); };
    diagnostics.exportButton.onClick = [this] { chooseExportFile(); };

    diagnostics.copyButton.onClick = [this]
    {
        // Taken once, so that the text on the page and the text on the clipboard are the same even
        // if the status changes in between.
        const auto summary = diagnosticLog.statusText();
        diagnostics.diagnosticsText.setText (summary, false);
        juce::SystemClipboard::copyTextToClipboard (summary);
        setStatusLine (utf8 ("Обезличенная сводка скопирована. Полный журнал доступен в диагностическом пакете."));
    };

    diagnostics.folderButton.onClick = []
    {
        // Before the first meeting there is no folder to show yet.
        const auto folder = DiagnosticLog::defaultFolder();
        folder.createDirectory();
        platform::openFolder (folder);
    };

    diagnostics.markerButton.onClick = [this]
    {
        // The button's enabled state dates from the last refreshMeetingLogs, and the session may
        // have ended since then.
        if (! diagnosticLog.hasSession())
            return;

        diagnosticLog.record (diagnosticsSession, DiagnosticLog::Event::marker, {});
        setStatusLine (utf8 ("Метка проблемы добавлена в журнал."));
    };

    diagnostics.removeButton.onClick = [this]
    {
        if (const auto file = selectedMeetingLog(); file != juce::File())
            diagnosticLog.remove (file);
    };
}

// Clears the flags and metrics of the previous meeting before it opens the new session. The two
// records below need the id that beginSession returns, so they must follow it.
std::uint64_t MainComponent::beginMeetingDiagnostics (bool join)
{
    meetingStartAccepted = diagnosticsWasAdmitted = false;
    meetingMetrics.begin();

    if (updateController != nullptr)
        updateController->cancel();

    diagnosticsSession = diagnosticLog.beginSession (join, build::version, build::number);
    diagnosticLog.record (diagnosticsSession, DiagnosticLog::Event::connection,
                          makeJsonObject ({ { "stage", "preparing" } }));
    // An operating system version of zero or less is recorded as an empty value, so that it can't
    // be read as a real version.
    diagnosticLog.record (
        diagnosticsSession, DiagnosticLog::Event::device,
        makeJsonObject ({ { "sourceCommit", build::sourceRevision },
                          { "networkRate", static_cast<int> (MeetingAudioBridge::meetingRate) },
                          { "osMajor", osMajorVersion > 0 ? juce::var (osMajorVersion) : juce::var() } }));
    return diagnosticsSession;
}

// The list is refreshed only while its page is open; the metrics are recorded on every page,
// provided that a session is open.
void MainComponent::recordDiagnosticsMetrics()
{
    if (sidePanelPage == SidePanelPage::diagnostics)
        refreshMeetingLogs();

    if (diagnosticLog.hasSession())
        meetingMetrics.record (diagnosticsSession, meetingSnapshot,
                               { .cameraOpen = isCameraOpen(),
                                 .galleryVisible = isGalleryDetached() || galleryView.isShowing(),
                                 .relayOnly = meeting.relayToggle.getToggleState() });
}

// Ids start at 1 because a JUCE combo box uses 0 for "nothing selected". Id 3 is index 2, and no
// selection gives index -1, for which the array returns the empty File that callers test for.
juce::File MainComponent::selectedMeetingLog() const
{
    return meetingLogFiles[diagnostics.meetingLogList.getSelectedId() - 1];
}

void MainComponent::refreshMeetingLogs()
{
    auto& list = diagnostics.meetingLogList;
    // Must be read before meetingLogFiles is replaced, because the current id refers to the old
    // array.
    const auto selected = selectedMeetingLog();

    meetingLogFiles = diagnosticLog.sessions();
    // Silent, as is the selection below: a notification would run onChange, which calls this
    // method again.
    list.clear (juce::dontSendNotification);

    for (const auto& file : meetingLogFiles)
        list.addItem (describeLog (diagnosticLog, file), list.getNumItems() + 1);

    // A log that has just ended lives on as a ZIP.
    const auto index =
        meetingLogFiles.indexOf (meetingLogFiles.contains (selected) ? selected : selected.withFileExtension ("zip"));
    // The index is -1 when the earlier log is found under neither name, and the first entry is
    // selected instead.
    list.setSelectedItemIndex (std::max (0, index), juce::dontSendNotification);

    const auto anyStored = ! meetingLogFiles.isEmpty();
    diagnostics.exportButton.setEnabled (anyStored);
    // Asks for the selection again, since it may have just moved to another entry. The log being
    // written can be exported but not removed.
    diagnostics.removeButton.setEnabled (anyStored && ! isBeingRecorded (diagnosticLog, selectedMeetingLog()));
    diagnostics.markerButton.setEnabled (diagnosticLog.hasSession());
    diagnostics.logStatusLabel.setText (utf8 (describeHealth (diagnosticLog)), juce::dontSendNotification);
}

void MainComponent::chooseExportFile()
{
    // The callback keeps this copy, so a refresh or a new selection while the dialog is open
    // doesn't change which log is exported.
    const auto log = selectedMeetingLog();

    if (log == juce::File())
        return;

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // launchAsync returns at once, so a member has to keep the chooser alive until the user
    // answers.
    diagnosticsChooser = std::make_unique<juce::FileChooser> (
        utf8 ("Сохранить обезличенную диагностику"), documents.getChildFile ("Corvane-diagnostics.zip"), "*.zip");

    using Browser = juce::FileBrowserComponent;
    diagnosticsChooser->launchAsync (Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting,
                                     [self = SafePointer<MainComponent> (this), log] (const juce::FileChooser& chooser)
                                     {
                                         // A cancelled dialog gives an empty File. The window
                                         // itself may be gone by the time the answer arrives.
                                         if (self != nullptr && chooser.getResult() != juce::File())
                                             self->exportMeetingLog (log, chooser.getResult());
                                     });
}

void MainComponent::exportMeetingLog (const juce::File& log, const juce::File& destination)
{
    // The pointer is tested when the message is delivered, not when the export ends, so a window
    // deleted in between is left alone.
    const auto report = [self = SafePointer<MainComponent> (this)] (bool saved)
    {
        if (self != nullptr)
            self->setStatusLine (utf8 (saved ? "Обезличенный пакет сохранён."
                                             : "Не удалось сохранить пакет. Проверьте место и доступ к папке."));
    };

    // An empty error text means success. The result is posted to the message thread because the
    // status line is part of the interface, whichever thread this callback runs on.
    diagnosticLog.exportSession (log, destination,
                                 [report] (const juce::String& error)
                                 { juce::MessageManager::callAsync (std::bind_front (report, error.isEmpty())); });
}

} // namespace corvane
