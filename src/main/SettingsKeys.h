/*
 * Gives each setting of the main window one constant for its key, so that restoring and saving
 * cannot drift apart through a mistyped text. The texts are what existing settings files contain:
 * changing one makes the value stored under the old text unreadable, while renaming a constant
 * changes nothing in the file.
 */
#pragma once

#include "ui/processing/ProcessingSettings.h"

/** The main window's keys in the settings file. The tuners, the processing panel and the plug-in window
    keep keys of their own in the same file. */
namespace corvane::SettingsKey
{
inline constexpr auto driver = "driver", input = "input", output = "output", rate = "rate", buffer = "buffer";
inline constexpr auto voiceDriver = "voiceDriver", voiceInput = "voiceInput";
inline constexpr auto voiceChannel = "voiceChannel", instrumentChannel = "instrumentChannel", stereo = "stereo";
inline constexpr auto midi = "midi", midiSound = "midiSound", camera = "camera";
inline constexpr auto applicationAudioInput = "applicationAudioInput", applicationAudioName = "applicationAudioName";
inline constexpr auto outputCalibrationMs = "outputCalibrationMs";

/** By `GainStage`. */
inline constexpr auto gainDb = gainSettingsKeys;
inline constexpr auto voiceMuted = "voiceMuted", instrumentMuted = "instrumentMuted", synthMuted = "synthMuted";

// The last key is negative in sense, so a file without it leaves the click unmuted.
inline constexpr auto tempo = "tempo", meter = "meter", pulse = "pulse", metronomeDisabled = "metronomeDisabled";

inline constexpr auto displayName = "displayName", lessonRole = "lessonRole", avatar = "avatar";
inline constexpr auto server = "server", relayOnly = "relayOnly", followPlaying = "followPlaying";

inline constexpr auto updateLastCheck = "updateLastCheck";

inline constexpr auto studioView = "studioView";
// Here the constants and their texts differ, so look for the text, not the constant, when reading
// a settings file.
inline constexpr auto keyboardVisible = "studioKeyboardVisible", mixerVisible = "studioMixerVisible";
inline constexpr auto layout = "workspaceLayoutV1", rejectedLayout = "workspaceLayoutV1.rejected";
inline constexpr auto mainWindow = "workspaceWindow", galleryWindow = "workspaceGalleryWindow";
} // namespace corvane::SettingsKey
