#pragma once

#include "main/MainComponent.h"
#include "main/selftest/Probes.h"

#include <source_location>
#include <span>

namespace corvane
{

/** The script behind `MainComponent::verifyLayout`. It takes the real window through one situation after another,
    and checks that the controls are where they belong, say the right thing and leave sound and meeting alone.

    Nothing is opened or sent: a meeting is pretended by writing into the window's copy of the snapshot. Expectations
    are gathered into named checkpoints. A failure never stops the script, and the log names the first checkpoint that
    had one. Message thread only; no message is delivered while it runs. */
class LayoutSelfTest
{
public:
    /** With the empty file for a folder no pictures are written. */
    LayoutSelfTest (MainComponent&, juce::File snapshotFolder);

    /** Call once. True when every expectation held. */
    bool run();

private:
    using Panel = WorkspacePanel;
    using Controls = std::initializer_list<const juce::Component*>;
    using Size = juce::Point<int>;
    struct DisplayProfile;

    /** What no change of the layout may touch. */
    struct Sound
    {
        std::array<float, GainStage::count> gains {};
        std::array<bool, 3> mutes {};

        bool operator== (const Sound&) const = default;
    };

    /** How a snapshot is staged. */
    struct Scene
    {
        bool withParticipants = false, metronomePlaying = false;
        float scale = 1.0f;
    };

    // ---- LayoutSelfTest.cpp ----
    void runScript();
    void expect (bool condition, std::source_location = std::source_location::current());
    void reportCheckpoint (const juce::String& name);
    /** Logs the line if a checkpoint is about to be reported as the first to fail. */
    void explainFailure (const juce::String& line) const;
    void setAudioStartPending (bool);
    /** No audio, no camera and no meeting. */
    bool isInactive() const;
    Sound currentSound() const;
    void expectSoundUnchanged();
    void installLayout (const juce::String& json);
    juce::String storedLayout() const;
    bool isStored (const char* key, bool value) const;
    juce::Rectangle<int> host (Panel panel) const { return view.hostBounds (panel); }
    bool isOnScreen (Panel panel) const { return ! host (panel).isEmpty(); }
    /** Brings the header and the controls in line with a snapshot that was written by hand. */
    void showMeeting (const MeetingSession::Snapshot&);
    /** The window's snapshot, as it would be after the server's admission. */
    MeetingSession::Snapshot admitted() const;

    // ---- Snapshots.cpp ----
    void writeSnapshot (const juce::String& name, Scene);
    void writeSnapshot (const juce::String& name) { writeSnapshot (name, {}); }
    void writePicture (juce::Component&, const juce::String& name, float scale);
    void showSyntheticParticipants (bool metronomePlaying);
    static juce::String sizeName (Size);

    // ---- StudioLayoutChecks.cpp: the rules that hold in every state of the standard layout ----
    void checkStudioLayout();
    void checkChildrenFit (const juce::Component& parent, const char* label);
    void checkVisibility();
    void checkKeyboardPanel();
    void checkBars();
    void checkMeetingPage();
    void checkSoundPanels();
    void checkGroup (juce::Rectangle<int>, Controls);

    // ---- LayoutSweep.cpp ----
    void sweepLayouts();
    void sweepPage (Size, StudioPage, bool keyboardExpanded);
    void sweepSidePanels (Size);
    void sweepProcessingSources (Size);

    // ---- ComponentChecks.cpp: parts that can be tried by themselves ----
    void checkMeetingFormats();
    void checkGuide();
    void checkUpdateWindow();
    void checkComputerKeys();
    void checkParticipantTooltips();
    void checkProcessingPanelSizes();

    // ---- DeviceChecks.cpp ----
    void checkMidiSelection();
    void checkCaptureSelection();
    void chooseStoredCapture (const juce::String& id);
    void checkChannelRefresh();
    void checkUnavailableChannels();
    void checkOutputSelection();
    void checkDeferredRefresh();
    void checkErrorSeparation();
    std::pair<int, int> chosenChannels() const;
    juce::String channelCatalogSizes() const;
    juce::String audioPreparationState() const;

    // ---- MixerChecks.cpp ----
    void checkRestoredAutoGain();
    void checkStatusLabels();
    void checkAutoGainLabels();
    void checkMuteToggles();
    void checkClipReset();

    // ---- WorkspaceChecks.cpp ----
    void checkWorkspace();
    void checkDropZones (const juce::String& standard);
    void checkMergedTabs (const juce::String& standard);
    void checkTabSelection();
    void checkCancelledEdit (const juce::String& standard);
    void checkHiddenPanelsReturn (const juce::String& standard);
    void checkSavedProfiles();

    // ---- PresetChecks.cpp ----
    /** Checks that it is added to `base` as one more profile, and returns the resulting layout. */
    juce::String applyPreset (int preset, const juce::String& base);
    void checkPreset (int preset, const juce::String& base);
    void checkLaptopPreset (int preset, Size);
    void checkVoiceTuner (Size);
    void checkMeetingToolbar();
    void checkFloatingMetronome (bool takeSnapshot);
    void checkCompactInspector (bool takeSnapshot);

    // ---- DisplayChecks.cpp ----
    void checkDisplayScales (const juce::String& base);
    void checkDisplay (juce::Component& window, const DisplayProfile&, int preset);
    void checkScaledLayout (const DisplayProfile&, int preset);
    void checkScaledInspector (const DisplayProfile&, const juce::String& snapshotName);

    // ---- WindowChecks.cpp ----
    void checkWindowPlacement();
    void checkGalleryReturn();
    void detachAndReturn (juce::DocumentWindow& fixture, bool byCloseButton);

    // ---- MeetingChecks.cpp ----
    void checkJoinGuards();
    void checkSharedMetronome();
    void checkPersonalPlayback();
    void checkMetronomeOwnership();
    void checkInvitationControls();
    void checkJoinedControls (bool asHost);
    void checkLeaveCancelsAudio();

    // ---- VisibilityChecks.cpp ----
    void checkKeyboardToggle();
    void checkMixerToggle();
    void checkVisibilityStability();

    /** The factory presets that the checks know more about. */
    static constexpr int airVocal = 0, airSolfege = 1, studioVocal = 4, studioSolfege = 5;

    /** Marked as held while the layout changes, which must not release it. */
    static constexpr std::size_t layoutNote = 64;

    static constexpr int compactKeyboardHeight = 94;

    MainComponent& main;
    AudioEngine& engine = main.audioEngine;
    WorkspaceLayout& layout = main.workspaceLayout;
    WorkspaceView& view = main.workspaceView;
    const juce::File snapshotFolder;

    int failures = 0;
    bool failureReported = false;
    juce::StringArray failedPlaces;

    /** Noted before the checks that must preserve them. */
    std::pair<int, int> savedChannels;
    Sound savedSound;

    /** Without one, windows get no frame and cannot be minimised. */
    bool hasWindowManager = false;
};

} // namespace corvane
