/*
 * Checks that the mixer's labels, its mute toggles and the clip button agree with the engine's
 * controls and meters. The label checks write into the atomics, call updateProcessingStatus by
 * hand and read the texts, so no sound has to be running. Restored gives borrowed atomics their
 * values back, and checkStatusLabels lends the gain settings on which checkAutoGainLabels depends.
 * The settings loaded by checkRestoredAutoGain, by contrast, stay in force afterwards.
 */
#include "main/selftest/LayoutSelfTest.h"
#include "ui/processing/ProcessingSettings.h"

#include <list>

namespace corvane
{
using namespace selftest;

void LayoutSelfTest::checkRestoredAutoGain()
{
    // The settings store the mode as a number: 1 has to come back as calibration for the synth,
    // and 2 as continuous for the click. Modes and targets differ between the two stages, so a
    // mix-up would be noticed.
    main.settings.setValue ("midiAutoGain.mode", 1);
    main.settings.setValue ("midiAutoGain.targetDb", -9);
    main.settings.setValue ("clickAutoGain.mode", 2);
    main.settings.setValue ("clickAutoGain.targetDb", -12);
    loadProcessingSettings (engine, main.settings);

    const auto isSetTo = [this] (std::size_t stage, AutoGainMode mode, int targetDb)
    {
        const auto& autoGain = engine.controls.autoGain[stage];
        return autoGain.mode == mode && juce::approximatelyEqual (autoGain.targetDb.load(), float (targetDb));
    };

    expect (isSetTo (GainStage::synth, AutoGainMode::calibration, -9));
    expect (isSetTo (GainStage::click, AutoGainMode::continuous, -12));
    reportCheckpoint ("restored autogain settings");
}

void LayoutSelfTest::checkStatusLabels()
{
    {
        // A list fits because Restored can be neither copied nor moved: each element is built in
        // its own node and stays there. A vector would need to move its elements when it grows.
        std::list<Restored<AutoGainMode>> modes;
        std::list<Restored<float>> targets;

        for (auto& autoGain : engine.controls.autoGain)
        {
            // With the same mode and target on every stage, the labels of different stages can be
            // compared with each other.
            modes.emplace_back (autoGain.mode, AutoGainMode::continuous);
            targets.emplace_back (autoGain.targetDb, -6.0f);
        }

        checkAutoGainLabels();

        const auto& info = main.mixer.stripInfoLabels;
        const auto& detail = main.mixer.stripDetailLabels[GainStage::click];
        // This also covers the plain assignment further down, since the value saved here is
        // written back at the end of the scope.
        const Restored playing (engine.meters.clickPlaying, true);
        // The true has the labels drawn as for a running engine, though none has been started for
        // it.
        main.updateProcessingStatus (true);
        expect (reads (detail, "Щелчки включены"));
        expect (info[GainStage::click].getText() == info[GainStage::voice].getText());

        engine.meters.clickPlaying = false;
        main.updateProcessingStatus (true);
        expect (reads (detail, "Щелчки не звучат"));
        reportCheckpoint ("independent metronome source and autogain labels");
    }

    // This comes after the scope, so the labels are drawn from the restored values and from the
    // engine's real state.
    main.updateProcessingStatus (engine.started());
}

// Expects all stages to share one mode and target, as set by the caller. Its own changes end with
// it, but the labels keep their last texts until the next update.
void LayoutSelfTest::checkAutoGainLabels()
{
    constexpr auto keys = GainStage::synth;
    const auto& info = main.mixer.stripInfoLabels;
    const auto& detail = main.mixer.stripDetailLabels;

    // Unmuting comes first, because a muted synth would read as silenced instead of switched on.
    const Restored muted (engine.controls.muteSynth, false);
    main.updateProcessingStatus (true);

    for (const auto stage : { GainStage::output, keys, GainStage::click })
        expect (info[stage].getText() == info[GainStage::voice].getText());

    expect (reads (detail[GainStage::output], "Локальный выход") && reads (detail[keys], "Клавиши включены"));

    engine.controls.muteSynth = true;
    main.updateProcessingStatus (true);
    expect (reads (detail[keys], "Заглушён"));

    // The remaining time is shown only during the measurement: 4.0 seconds appear as a whole 4,
    // and once the phase is calibrated the text no longer mentions them.
    const Restored mode (engine.controls.autoGain[keys].mode, AutoGainMode::calibration);
    const Restored phase (engine.meters.autoGainPhase[keys], AutoGainPhase::calibrating);
    const Restored secondsLeft (engine.meters.autoGainSecondsLeft[keys], 4.0f);
    main.updateProcessingStatus (true);
    expect (reads (info[keys], "Замер · осталось 4 с"));

    engine.meters.autoGainPhase[keys] = AutoGainPhase::calibrated;
    main.updateProcessingStatus (true);
    expect (reads (info[keys], "Gain зафиксирован"));
    reportCheckpoint ("autogain status labels");
}

void LayoutSelfTest::checkMuteToggles()
{
    auto& mixer = main.mixer;
    auto& controls = engine.controls;

    for (const auto& [toggle, flag] : { std::pair { &mixer.muteVoiceToggle, &controls.muteVoice },
                                        { &mixer.muteInstrumentToggle, &controls.muteInstrument },
                                        { &mixer.muteSynthToggle, &controls.muteSynth },
                                        { &mixer.monitorToggle, &controls.monitorInputs } })
    {
        const bool before = toggle->getToggleState();

        // Flipping the toggle and then flipping it back tests both directions and leaves it as it
        // was found.
        for (const bool on : { ! before, before })
        {
            setToggle (*toggle, on);
            expect (*flag == on);
        }
    }

    reportCheckpoint ("mute and monitor controls");
}

void LayoutSelfTest::checkClipReset()
{
    auto& button = main.statusBar.clipButton;

    // The meter reaches the button by way of timerCallback, so that is called after each change.
    // The second call also shows that the click has cleared the flag itself, as the button would
    // otherwise return.
    engine.meters.clipAny = true;
    main.timerCallback();
    expect (button.isVisible());

    click (button);
    main.timerCallback();
    expect (! button.isVisible() && ! engine.meters.clipAny);
    reportCheckpoint ("clip reset");
}

} // namespace corvane
