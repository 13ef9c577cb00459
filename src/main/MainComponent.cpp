/*
 * Puts together the content of the main window and takes it apart again. The constructor chooses
 * where settings and logs live, adds the controls, connects their handlers, restores the stored
 * values and only then lays out, registers the commands and starts the tick. The destructor stores
 * what still depends on open windows, leaves the meeting, and stops camera and audio before the
 * last write of the settings. A self-test takes the same path with its own storage and log folder,
 * and without updates.
 */
#include "main/MainComponent.h"

#include "main/SettingsKeys.h"
#include "platform/Folders.h"
#include "ui/HelpWindow.h"
#include "ui/TunerView.h"
#include "ui/avatars/AvatarWindow.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/plugins/PluginWindow.h"
#include "ui/processing/ProcessingPanel.h"
#include "update/UpdateWindow.h"

namespace corvane
{
namespace
{
constexpr int initialWidth = 1440, initialHeight = 940;

SettingsStorage chooseStorage (bool selfTest)
{
    if (! selfTest)
        return SettingsStorage::forUser();

    // The phase is an empty string when the variable is not set.
    return SettingsStorage::forSelfTest (juce::SystemStats::getEnvironmentVariable ("CORVANE_SETTINGS_TEST_PHASE", {}),
                                         juce::File::getCurrentWorkingDirectory());
}

juce::File chooseLogFolder (bool selfTest)
{
    if (! selfTest)
        return DiagnosticLog::defaultFolder();

    // A fresh Uuid gives each self-test a log folder of its own, so runs never mix their logs.
    return platform::temporaryFolder().getChildFile ("corvane-validation-logs-" + juce::Uuid().toString());
}
} // namespace

// `settingsStorage` is the first member, because `settings` is built from its file and options.
MainComponent::MainComponent (bool selfTest, MainEnvironment environment)
    : settingsStorage (chooseStorage (selfTest)),
      diagnosticLog (chooseLogFolder (selfTest), DiagnosticLog::defaultMaxFileBytes),
      cameras (std::move (environment.cameras))
{
    // The sink writes to `diagnosticLog`, which is declared before the session and so outlives it.
    meetingSession.setDiagnosticSink ([this] (std::uint64_t session, DiagnosticLog::Event type, const juce::var& fields)
                                      { diagnosticLog.record (session, type, fields); });
    setLookAndFeel (&mainLookAndFeel);
    setOpaque (true);
    addControls();

    connectPageControls();
    connectDeviceControls();
    connectSoundControls();
    connectMetronomeControls();
    connectCameraControls();
    connectMeetingControls();
    connectDiagnosticsControls();

    restoreSettings();
    initialiseWorkspace();
    // `setSize` calls `resized()` at once, so the restored settings and the workspace have to be
    // in place by now.
    setSize (initialWidth, initialHeight);
    refreshView();

    // Only `cameras` was moved out of `environment`; `updates` is still whole.
    if (! selfTest)
        configureUpdates (environment.updates);

    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);
    startTimerHz (ticksPerSecond);
}

MainComponent::~MainComponent()
{
    stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
    commandManager.setFirstCommandTarget (nullptr);
    powerRequest.release();

    // The placement can be read only while the window exists, and `closeSecondaryWindows` destroys
    // it below. If it was never opened, the stored placement stays.
    if (galleryWindow != nullptr)
        settings.setValue (SettingsKey::galleryWindow, galleryWindow->getWindowStateAsString());

    saveSettings();
    disconnectWorkspaceView();

    // Asked of the session itself: a meeting created since the last tick must not outlive its host either.
    meetingSession.leave (meetingSession.snapshot().host);
    closeSecondaryWindows();
    closeCamera();
    audioEngine.stop();

    // The plug-ins hand over their states only while audio is stopped.
    pluginWindow.reset();
    // Comes after the plug-in window is gone, so that the file also gets what was stored on the
    // way down.
    settings.saveIfNeeded();
    // The look-and-feel is a member and dies before the Component base, which must not refer to it
    // any longer.
    setLookAndFeel (nullptr);
}

/** The panels' controls are left to the workspace. Everything starts hidden, unless it is always shown. */
void MainComponent::addControls()
{
    using Controls = std::initializer_list<juce::Component*>;

    for (auto* control : Controls { &toolbar.profileBox, &toolbar.layoutMenuButton, &toolbar.mixerToggle,
                                    &statusBar.audioButton, &statusBar.playbackButton, &statusBar.statusLabel,
                                    &statusBar.connectionLabel, &statusBar.diagnosticsButton, &workspaceView })
        addAndMakeVisible (control);

    for (auto* control : Controls { &header.lessonPageButton, &header.galleryPageButton, &header.createButton,
                                    &header.joinButton,       &header.inviteButton,      &header.microphoneButton,
                                    &header.cameraButton,     &header.devicesButton,     &header.meetingButton,
                                    &header.helpButton,       &meeting.leaveButton,      &cameraControls.galleryButton,
                                    &toolbar.editButton,      &toolbar.cancelButton,     &toolbar.panelsMenuButton,
                                    &toolbar.layoutLabel,     &toolbar.keysButton,       &toolbar.processingButton,
                                    &toolbar.tempoButton,     &statusBar.clipButton,     &statusBar.statisticsLabel })
        addChildComponent (control);

    // The page tables supply these children, so a control that is added to a table needs no entry
    // here.
    for (const auto page : allSidePanelPages)
        for (const auto& row : pageRows (page))
            column.studioSurface.addChildComponent (row.control);
}

// Leaves out the plug-in window, which the destructor drops only once audio has stopped. Windows
// that were never opened are null, and resetting them does nothing.
void MainComponent::closeSecondaryWindows()
{
    updateWindow.reset();
    updateController.reset();
    galleryWindow.reset();
    helpWindow.reset();
    avatarWindow.reset();
    processingPanel.reset();
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    // The view sees only the keys that are pressed while the focus is inside it.
    if (key == juce::KeyPress::escapeKey && workspaceView.isMetronomeFloating())
        return workspaceView.keyPressed (key);

    // A shortcut on the button would not do: the compact studios hide it.
    if (key != juce::KeyPress::F1Key)
        return false;

    // The click is posted as a message, so the button's handler runs after this method has
    // returned.
    header.helpButton.triggerClick();
    return true;
}

} // namespace corvane
