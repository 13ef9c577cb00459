/*
 * Numbers the commands that MainComponent offers to JUCE and looks up again when one is performed;
 * panels and presets get theirs by adding an index to a base.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main window's application commands, besides JUCE's standard editing ones. */
namespace corvane::CommandIds
{
enum : juce::CommandID
{
    about = 0x6000,
    settings,
    checkUpdates,
    help,
    meetingSettings,
    createMeeting,
    joinMeeting,
    copyInvitation,
    rename,
    leaveMeeting,
    toggleAudio,
    toggleMicrophone,
    toggleCamera,
    cameraSettings,
    chooseAvatar,
    midiDevices,
    lessonPage,
    galleryPage,
    toggleKeyboard,
    toggleMixer,
    editLayout,
    cancelLayoutEdit,
    saveLayoutAs,
    resetLayout,
    deleteLayout,
    galleryWindow,
    closeWindow,
    minimiseWindow,
    fullScreen,
    diagnostics,
    exportDiagnostics,
    markProblem,
    microphonePlugins,
    instrumentPlugins,
    keysPlugins,
    microphoneProcessing,
    instrumentProcessing,
    keysProcessing,
    headphonesProcessing,
    metronomeProcessing,
    toggleMetronomePanel,
    toggleVoiceTuner,
    audioDevices,

    firstPanel = 0x6100, ///< one for each WorkspacePanel
    firstPreset = 0x6200 ///< one for each factory preset
};

// The ids count up from 0x6000, so audioDevices, 42 places on, is 0x602a. Inserting or removing an
// entry above it renumbers those behind and stops the build here; add new ones after it.
static_assert (audioDevices == 0x602a);
} // namespace corvane::CommandIds
