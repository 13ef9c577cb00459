/*
 * Connects the mixer, device, status bar and keyboard controls to the audio engine. The gain,
 * sound and calibration handlers write the engine first and then store the same value in the
 * settings. Strip toggles go through setStripToggle, and both reset paths end in resetMeters.
 */
#include "main/MainComponent.h"
#include "main/SettingsKeys.h"
#include "ui/EngineView.h"

namespace corvane
{

void MainComponent::connectSoundControls()
{
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
        mixer.gainSlider (stage).onValueChange = [this, stage]
        {
            const auto db = mixer.gainSlider (stage).getValue();
            setGainDb (audioEngine.controls, stage, db);
            settings.setValue (SettingsKey::gainDb[stage], db);
        };

    for (std::size_t stage = 0; stage < numChannelStrips; ++stage)
        mixer.stripToggle (stage).onClick = [this, stage]
        { setStripToggle (stage, mixer.stripToggle (stage).getToggleState()); };

    devices.midiSoundBox.onChange = [this]
    {
        // Item ids start at 1 because JUCE keeps 0 for no selection. Id 3 becomes sound 2, both
        // for the engine and in the settings.
        const auto sound = devices.midiSoundBox.getSelectedId() - 1;
        audioEngine.requestMidiReset();
        audioEngine.synth.midiSound = static_cast<MidiSound> (sound);
        settings.setValue (SettingsKey::midiSound, sound);
    };

    devices.calibrationSlider.onValueChange = [this]
    {
        audioEngine.controls.outputCalibrationMs = devices.calibrationSlider.getValue();
        settings.setValue (SettingsKey::outputCalibrationMs, devices.calibrationSlider.getValue());
    };

    devices.testOutputButton.onClick = [this] { playTestNote(); };
    statusBar.clipButton.onClick = [this] { resetMeters(); };

    keyboard.resetNotesButton.onClick = [this]
    {
        audioEngine.requestMidiReset();
        resetMeters();
    };
}

void MainComponent::setStripToggle (std::size_t stage, bool on)
{
    // A stage without a mute flag of its own yields null here, and its toggle then drives
    // monitorInputs.
    auto* mute = StageTaps (audioEngine, stage).mute;
    (mute != nullptr ? *mute : audioEngine.controls.monitorInputs) = on;
    // Without a notification the click handler does not call back into this method.
    mixer.stripToggle (stage).setToggleState (on, juce::dontSendNotification);
    updateControls();
}

void MainComponent::playTestNote()
{
    constexpr auto concertA = 69, lengthMs = 250;

    audioEngine.playNote (concertA, true);
    // The window may close within these 250 ms; the SafePointer is then null and the note-off is
    // skipped.
    callAfterDelay (lengthMs,
                    [self = SafePointer<MainComponent> (this)]
                    {
                        if (self != nullptr)
                            self->audioEngine.playNote (concertA, false);
                    });
}

void MainComponent::resetMeters()
{
    audioEngine.meters.clipAny = false;
    audioEngine.meters.clearPeaks();
    // Resetting the states also ends each strip's clip hold, which would otherwise keep the clip
    // button visible.
    meterStates.fill ({});
}

} // namespace corvane
