#pragma once

#include "audio/AudioEngine.h"
#include "main/Command.h"
#include "main/LayoutMode.h"
#include "main/MainEnvironment.h"
#include "main/MeetingMetrics.h"
#include "main/MeterState.h"
#include "main/SettingsStorage.h"
#include "main/controls/CameraControls.h"
#include "main/controls/DeviceControls.h"
#include "main/controls/DiagnosticsControls.h"
#include "main/controls/HeaderControls.h"
#include "main/controls/KeyboardControls.h"
#include "main/controls/MeetingControls.h"
#include "main/controls/MetronomeControls.h"
#include "main/controls/MixerControls.h"
#include "main/controls/SettingsColumn.h"
#include "main/controls/StatusBarControls.h"
#include "main/controls/WorkspaceControls.h"
#include "meeting/MeetingPowerRequest.h"
#include "meeting/MeetingSession.h"
#include "ui/MainLookAndFeel.h"
#include "ui/gallery/GalleryView.h"
#include "ui/keyboard/PianoComponent.h"
#include "ui/workspace/WorkspaceView.h"
#include "update/UpdateController.h"

#include <optional>

namespace corvane
{
class AvatarWindow;
class ControlRow;
class GalleryWindow;
class HelpWindow;
class PluginWindow;
class ProcessingPanel;
class TunerView;
class UpdateWindow;

/** What the window is given over to. Stored in the settings file. */
enum class StudioPage
{
    lesson = 0,
    gallery = 1
};

/** The pages of the settings column. */
enum class SidePanelPage
{
    none = -1,
    meeting = 0,
    camera = 1,
    devices = 2,
    diagnostics = 3
};

inline constexpr std::array allSidePanelPages { SidePanelPage::meeting, SidePanelPage::camera, SidePanelPage::devices,
                                                SidePanelPage::diagnostics };

/** The content of the main window, and the owner of all that the interactive program runs: the audio engine, the
    meeting, the diagnostics log, the settings file and the secondary windows. Message thread only.

    Handlers change the engine, the meeting or a few fields of state. What the controls then show is derived anew by
    `updateControls` and `refreshStudioControls`, and a 25 Hz tick follows the engine and the meeting. Constructing it
    opens no device, camera or connection; destroying it is the program's whole shutdown.

    The operations live in one file for each topic, named above their declarations. */
class MainComponent final : public juce::Component,
                            public juce::MenuBarModel,
                            public juce::ApplicationCommandTarget,
                            private juce::Timer
{
public:
    /** A self-test logs to a temporary folder, leaves the user's settings file alone and checks for no update. */
    explicit MainComponent (bool selfTest, MainEnvironment = {});
    ~MainComponent() override;

    /** Fills the invitation fields. It never joins: a link can come from any web page. */
    void openLink (const juce::String& link);

    /** The main window's placement, kept from run to run. */
    juce::String savedWindowState() const;
    void storeWindowState (const juce::String& state);

    /** The self-test of a component that was built for one and is in no window. It logs what fails, and with a folder
        also writes pictures of many states there. When the environment asks for a phase of the settings round trip,
        it runs that instead. */
    bool verifyLayout (const juce::File& snapshotFolder);

    /** Self-test of the menus and commands. Logs each failure and puts back what it changed. */
    bool verifyMenus();

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int commandId, int menuIndex) override;

    ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

private:
    using MeetingStart = decltype (&MeetingSession::host);

    // ---- selftest/ ----
    friend class LayoutSelfTest;
    friend class MenuCheck;
    friend class SettingsRoundTrip;
    bool verifySettingsPersistence();

    // ---- MainComponent.cpp ----
    void addControls();
    void closeSecondaryWindows();

    // ---- Settings.cpp: the restoring puts each stored value into its control and into the engine ----
    void restoreSettings();
    void restoreSoundSettings();
    void restoreMeetingSettings();
    void restoreDeviceSettings();
    void restoreMetronomeSettings();
    void saveSettings();
    void saveDeviceSettings();
    void storeOwnServer();

    // ---- Pages.cpp: what the window and its settings column show ----
    void connectPageControls();
    void connectColumnControls();
    void setStudioView (StudioPage);
    void showSidePanel (SidePanelPage);
    /** Also scrolls to one of the page's controls and gives it the keyboard focus. */
    void showSidePanelAt (SidePanelPage, juce::Component& control);
    void toggleSidePanel (SidePanelPage);
    /** `source` is a `GainStage`. With `compactStudio` the details start folded, and closing returns the focus. */
    void showProcessing (std::size_t source, bool openedByLayout = false, bool compactStudio = false);
    void hideProcessing();
    void closeSidePanel();
    void toggleStudioKeyboard();
    void toggleStudioMixer();
    /** `source` is one of `SynthChain`'s. */
    void showPlugins (int source);
    void showHelp();

    // ---- Visibility.cpp ----
    /** Shows the controls that belong to the current page and layout, and hides the rest. */
    void refreshStudioControls();
    bool refreshColumnPages();
    void refreshColumnFrame();
    void refreshMixer();
    void refreshHeaderButtons();
    /** Brings everything up to date, lays it out and repaints: what follows every change of page or layout. */
    void refreshView();
    bool isKeyboardShown() const;
    bool isMixerShown() const;
    bool isColumnOpen() const;
    /** A compact studio shows a source's devices above its processing. */
    bool isProcessingInline() const;

    // ---- ControlState.cpp ----
    /** Derives every control's text and enabled state. It keeps nothing, so call it whenever in doubt. */
    void updateControls();
    void updateDeviceControls();
    bool updateDeviceHint();
    void updateMeetingControls();
    void updateMetronomeControls();
    void updateCameraAndQuickToggles();
    /** The shared metronome in a meeting, the engine's own otherwise. */
    bool isMetronomePlaying() const;
    /** Reports a failure of audio or devices: opens the devices page and ends an attempt's log as failed. */
    void showStatus (const juce::String& text);
    /** Only writes the status line. */
    void setStatusLine (const juce::String& text);

    // ---- Layout.cpp, HeaderLayout.cpp ----
    LayoutMode layoutMode() const;
    WorkspaceVariant& shownVariant() { return workspaceLayout.variant (wideVariantInUse); }
    void adoptVariant (bool wide);
    bool followRoomForProcessing();
    void layoutHeader();
    void layoutClassicHeader();
    void layoutStudioHeader();
    void layoutCompactHeader();
    void addMeetingButtons (ControlRow&);
    int layoutStatusBar();
    void layoutStatusRow (juce::Rectangle<int>);
    void layoutStatusLines (juce::Rectangle<int>, int messageHeight);
    void layoutWorkspace (int statusBarHeight);

    // ---- Workspace.cpp ----
    void initialiseWorkspace();
    void restoreWorkspaceLayout();
    void connectWorkspaceView();
    void disconnectWorkspaceView();
    void attachPanelControls();
    void createTuners();
    void connectWorkspaceControls();
    /** Ends every change of the layout, so that what is stored is what is shown. */
    void saveWorkspace();
    void storeWorkspaceSettings();

    // ---- Profiles.cpp ----
    bool canAddProfile() const;
    void fillProfileBox();
    void chooseProfile (int itemId);
    void beginLayoutEditing();
    void toggleLayoutEditing (bool discard);
    void addWorkspacePreset (int preset);
    void workspaceMenu();
    void resetShownVariant();
    void deleteProfile();
    void askForLayoutName();

    // ---- Panels.cpp, Painting.cpp ----
    void placePanel (WorkspacePanel, juce::Rectangle<int>);
    void placePeoplePanel (juce::Rectangle<int>);
    void placeKeyboardPanel (juce::Rectangle<int>);
    void placeChannelStrip (std::size_t stage, int width);
    void placeMetronomePanel (int width);
    void paintPanel (WorkspacePanel, juce::Graphics&);
    void paintMetronomePanel (juce::Graphics&);

    // ---- ColumnLayout.cpp: one table for each page says both what is shown and in which order ----
    std::vector<ColumnRow> pageRows (SidePanelPage);
    std::vector<ColumnRow> devicesPageRows();
    std::vector<ColumnRow> sourceRows (std::size_t source);
    std::vector<ColumnRow> shownRows();
    void placeSettingsPanel (juce::Rectangle<int>);
    void placeProcessing (juce::Rectangle<int>);
    /** Returns the height of the stacked rows. */
    int placeColumn (juce::Rectangle<int> viewportBounds);

    // ---- Commands.cpp, Menus.cpp ----
    Commands currentCommands();
    Commands meetingCommands();
    Commands soundCommands();
    Commands viewCommands();
    Commands layoutCommands();
    Commands windowCommands();
    Commands helpCommands();
    Command pageCommand (juce::CommandID, const char* name, SidePanelPage);
    std::optional<Command> findCommand (juce::CommandID);
    void addCommandItem (juce::PopupMenu&, juce::CommandID, const char* name = nullptr);

    // ---- Devices.cpp ----
    void connectDeviceControls();
    bool isOneDeviceForBothSides() const;
    void adoptOutputDevice();
    void refreshDeviceNames();
    void refreshDeviceFormats();
    void refreshVoiceDevice();
    void refreshMicrophoneChannels();
    void restoreChannelChoice (juce::ComboBox&, juce::StringRef key);
    void refreshMidiInputs();
    /** Empty for no input. */
    juce::String selectedMidiIdentifier() const;
    void applyMidiInput();
    void pollDevices();
    void refreshDevicesOnceIdle();

    // ---- CaptureSources.cpp ----
    /** Lists the sources anew, or those last known when the sound server does not answer within a moment. */
    void refreshCaptureSources();
    void askForCaptureSources();
    /** Lists the answer, if one comes in this time. */
    bool collectCaptureSources (std::chrono::milliseconds patience);
    void listCaptureSources();
    void applyCaptureSource();
    void showPlaybackSources();

    // ---- AudioStart.cpp ----
    void toggleAudio();
    /** `completion` runs only after a successful start. */
    void startAudio (std::function<void()> completion);
    void cancelAudioStart();
    void finishAudioStart (bool granted, const std::function<void()>& completion);
    /** `failure` is empty, or why the start failed. */
    void endAudioStart (const juce::String& failure, const std::function<void()>& completion);
    /** Starts in a format that a meeting can use; `completion` runs only if the driver applied it. */
    void prepareMeetingAudio (std::function<void()> completion);
    /** A "separate" microphone that is the main input itself becomes a channel of that input. */
    void avoidOpeningMainInputTwice();
    /** True when it had to stop audio; the user is then given the reason. */
    bool stopUnlessFitForMeeting (const char* reason);

    // ---- Sound.cpp ----
    void connectSoundControls();
    /** A strip's mute, or monitoring for the headphones: both the toggle and the engine. */
    void setStripToggle (std::size_t stage, bool on);
    void playTestNote();
    void resetMeters();

    // ---- Metronome.cpp ----
    void connectMetronomeControls();
    void setMetronomeRunning (bool run);
    void setMetronomePlayback (ClickMode);
    ClickMode metronomePlaybackMode() const;
    bool startedSharedMetronome() const;
    /** The shared metronome plays, and this user may not stop it. */
    bool startedByOther() const;
    void showRhythmPerformers();
    void followSharedMetronome();

    // ---- Camera.cpp ----
    void connectCameraControls();
    /** For both galleries, without the detach action. Called during construction, so it may only capture `this`. */
    GalleryActions galleryActions();
    void refreshCameras();
    bool isCameraOpen() const;
    void toggleCamera();
    void finishCameraStart (bool granted, const juce::String& name);
    /** Also cancels a pending start. Harmless while the camera is off. */
    void closeCamera();
    bool isGalleryDetached() const;
    void updateGallery();
    void openGalleryWindow();
    void returnFromGalleryWindow();

    // ---- Tick.cpp ----
    void timerCallback() override;
    void advanceMeters();
    void followEngineGains();
    void followMeeting();
    void meetingEnded();
    void enableVisibleTuners();
    void showClipButton();
    void repaintWhatMoved();

    // ---- LiveTexts.cpp: the texts that every tick renews ----
    void showMeetingTexts();
    void showAudioTexts();
    void updateProcessingStatus (bool running);
    /** Empty unless the strip's separate microphone or captured source is missing. */
    juce::String missingInputText (std::size_t stage) const;
    void showStripTitles();
    void showPluginTexts();
    juce::String connectionReport() const;

    // ---- PartnerKeys.cpp ----
    void listPartners();
    void refreshPartnerKeys();

    // ---- MeetingActions.cpp ----
    void connectMeetingControls();
    /** True from the moment that the session accepts a start, which the snapshot shows only a tick later. */
    bool isMeetingUnderWay() const;
    void createMeeting();
    void joinMeeting();
    void startMeeting (MeetingStart, const juce::String& address, std::uint64_t session);
    void refuseAttempt (const juce::String& reason);
    juce::String chosenRole() const;
    /** The display name and the role's word. */
    std::pair<juce::String, juce::String> saveNameAndRole();
    void leaveOrEndMeeting();
    void leaveMeeting();
    void stopLocalMedia();
    /** Asks once for each meeting, and says so when the system refuses. */
    void keepAwake (bool wanted);
    /** Empty outside a meeting. */
    juce::String currentInvitation() const;
    void copyInvitation();
    void renameSelf();
    void showAvatarPicker();
    void setAvatar (const juce::String& id);

    // ---- DiagnosticsActions.cpp ----
    void connectDiagnosticsControls();
    std::uint64_t beginMeetingDiagnostics (bool join);
    void recordDiagnosticsMetrics();
    void refreshMeetingLogs();
    /** File() for none. */
    juce::File selectedMeetingLog() const;
    void chooseExportFile();
    void exportMeetingLog (const juce::File& log, const juce::File& destination);

    // ---- Updates.cpp ----
    void configureUpdates (const UpdateConfig&);
    /** A meeting runs or is being started, and updates must keep out of its way. */
    bool isMeetingBusy() const;
    void pollUpdates();
    void showUpdates();
    void installUpdate();
    void handOverToInstaller (const std::optional<platform::HeldFile>&, const juce::String& error);

    // ---- Services. The meeting refers to the engine and writes to the log, so it is destroyed before them. ----
    const SettingsStorage settingsStorage;
    juce::PropertiesFile settings { settingsStorage.file, settingsStorage.options };
    juce::ApplicationCommandManager commandManager;
    AudioEngine audioEngine;
    DiagnosticLog diagnosticLog;
    MeetingSession meetingSession { audioEngine.bridge };
    MeetingPowerRequest powerRequest;

    // ---- Controls. The look-and-feel comes first: it provides the typeface in which they measure their texts. ----
    MainLookAndFeel mainLookAndFeel;
    HeaderControls header;
    WorkspaceControls toolbar;
    StatusBarControls statusBar;
    SettingsColumn column;
    DeviceControls devices;
    CameraControls cameraControls;
    MeetingControls meeting;
    DiagnosticsControls diagnostics;
    MixerControls mixer;
    MetronomeControls metronome;
    KeyboardControls keyboard;
    PianoComponent piano { audioEngine };
    GalleryView galleryView { galleryActions() };
    std::array<std::unique_ptr<TunerView>, 2> tunerViews;

    // ---- Created on first use, then kept ----
    std::unique_ptr<ProcessingPanel> processingPanel;
    std::unique_ptr<GalleryWindow> galleryWindow;
    std::unique_ptr<AvatarWindow> avatarWindow;
    std::unique_ptr<PluginWindow> pluginWindow;
    std::unique_ptr<UpdateWindow> updateWindow;
    std::unique_ptr<HelpWindow> helpWindow;

    // ---- The workspace ----
    WorkspaceLayout workspaceLayout;
    WorkspaceView workspaceView { workspaceLayout };
    /** The layout as it was when editing began; empty outside editing. */
    juce::String layoutBackup;
    bool wideVariantInUse = false;
    /** Copies of the shown variant's flags. */
    bool keyboardExpandedSetting = true, mixerVisibleSetting = true;

    // ---- What is shown. The column has a page or a processing source (a `GainStage`), never both. ----
    StudioPage studioPage = StudioPage::lesson;
    SidePanelPage sidePanelPage = SidePanelPage::none;
    std::optional<std::size_t> processingSource;
    bool processingDetailsOpen = false;
    /** A large window opens the processing settings by itself, and closes only those again when it shrinks. */
    bool layoutShowsProcessing = false, processingOpenedByLayout = false;
    SafePointer<juce::Component> sidePanelReturnFocus;

    // ---- Where the last layout put things, each in its parent's coordinates ----
    juce::Rectangle<int> headerBounds, beatDotsBounds, clickCaptionBounds, cameraPreviewBounds;
    PerPanel<juce::Rectangle<int>> panelBounds;
    std::array<juce::Rectangle<int>, numChannelStrips> meterBounds;

    // ---- Devices and audio ----
    std::array<MeterState, numChannelStrips> meterStates;
    /** In the order of the MIDI box; the last may stand for a stored input that is gone. */
    juce::Array<juce::MidiDeviceInfo> midiInputs;
    /** The latest failure, shown on the devices page until audio starts. */
    juce::String lastStatus;
    juce::String midiPreparationMessage;
    bool deviceRefreshPending = false;
    /** What the lists were last built for. While that stays the same, a rebuilt list keeps the user's choice. */
    int lastDriverIndex = -1, lastMicrophoneDriverId = -1;
    juce::StringArray instrumentChannelKey, microphoneChannelKey;
    /** Valid while the sound server is being asked. */
    std::future<AudioEngine::CaptureSources> captureSourcesAnswer;
    AudioEngine::CaptureSources knownCaptureSources;
    /** In the order of the instrument source box. */
    juce::StringArray captureSourceIds;
    /** Cancelling a start advances its generation, which makes its completion stale. */
    bool audioStartPending = false, cameraStartPending = false;
    int audioStartGeneration = 0, cameraStartGeneration = 0;

    // ---- Camera ----
    const std::unique_ptr<platform::Cameras> cameras;
    juce::StringArray cameraNames;
    const std::shared_ptr<VideoDeliveryCounters> videoCounters = std::make_shared<VideoDeliveryCounters>();
    std::unique_ptr<platform::Cameras::Capture> camera;
    std::shared_ptr<VideoPicture> previewPicture;
    /** A child of the column's surface while the camera is on. */
    std::unique_ptr<juce::ImageComponent> cameraPreview;
    bool cameraPageShown = false;

    // ---- Meeting ----
    /** Taken once for each tick; handlers read this copy, never the session. */
    MeetingSession::Snapshot meetingSnapshot;
    juce::String avatarId;
    /** The server field holds what a link put there, which the user has neither edited nor joined with. Such an
        address is not stored: a web page could otherwise redirect the user's own future meetings. */
    bool serverFromLink = false;
    /** From a start that the session accepted until the tick that sees the meeting's end. */
    bool meetingStartAccepted = false;
    bool awakeWanted = false;
    std::int64_t lastMetronomeRevision = -1;
    /** Whose keys are shown, and who is listed in the partner box. The user is the empty id. */
    juce::String partnerId;
    juce::StringArray partnerIds;

    // ---- Diagnostics ----
    std::uint64_t diagnosticsSession = 0;
    bool diagnosticsWasAdmitted = false;
    MeetingMetrics meetingMetrics { audioEngine, *videoCounters, diagnosticLog };
    juce::Array<juce::File> meetingLogFiles;
    std::unique_ptr<juce::FileChooser> diagnosticsChooser;

    // ---- Updates. A self-test has no controller. ----
    std::shared_ptr<UpdateController> updateController;
    bool dailyUpdateCheckDecided = false, installInProgress = false;
    int osMajorVersion = 0;

    // ---- The tick ----
    static constexpr int ticksPerSecond = 25;
    std::int64_t timerTicks = 0;
    double lastTimerMs = 0.0;

    /** The moving things that are painted and not controls, as last shown. A window at rest draws nothing. */
    struct
    {
        std::array<MeterState, numChannelStrips> meters;
        std::array<std::uint8_t, midiKeyCount> notes {};
        std::pair<int, int> beatOfBar;
        std::uint32_t peopleInMeeting = 0;
    } painted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace corvane
