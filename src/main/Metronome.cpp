/*
 * Connects the metronome's controls to the audio engine and to the metronome shared in a live
 * meeting. Edits go straight into the engine's controls. Starting or stopping acts on the local
 * metronome outside a meeting, and inside one sends those controls as a request. Shared settings
 * come back through meetingSnapshot, from which followSharedMetronome() updates both the widgets
 * and the engine. Whether this user hears the click is kept apart from whether the metronome runs.
 */
#include "core/Text.h"
#include "main/MainComponent.h"
#include "main/SettingsKeys.h"
#include "main/status/MeetingTexts.h"

namespace corvane
{

void MainComponent::connectMetronomeControls()
{
    metronome.tempoSlider.onValueChange = [this] { audioEngine.controls.bpm = metronome.tempoSlider.getValue(); };
    metronome.pulseBox.onChange = [this] { audioEngine.controls.pulse = metronome.pulseBox.getSelectedId(); };
    // Asks for the state that already holds, so that in a meeting the edited tempo, metre and
    // pulse are sent without starting or stopping anything.
    metronome.applyMetronomeButton.onClick = [this] { setMetronomeRunning (isMetronomePlaying()); };

    metronome.meterBox.onChange = [this]
    {
        constexpr std::pair<int, int> metres[] = { { 2, 4 }, { 3, 4 }, { 4, 4 }, { 6, 8 } };
        // The table is indexed by the box's item position, so both must keep the same order:
        // position 3 is 6/8. The box reports -1 when its text matches no item, and that is raised
        // to 0.
        const auto [numerator, denominator] = metres[std::max (0, metronome.meterBox.getSelectedItemIndex())];
        audioEngine.controls.numerator = numerator;
        audioEngine.controls.denominator = denominator;
    };

    metronome.metronomeButton.onClick = [this]
    {
        // A run that somebody else started is not stopped from here. The button then only turns
        // this user's click off, or back on if it was off or muted for the run.
        if (startedByOther())
            setMetronomePlayback (metronomePlaybackMode() == ClickMode::audible ? ClickMode::off : ClickMode::audible);
        else
            setMetronomeRunning (! isMetronomePlaying());
    };

    metronome.clickModeBox.onChange = [this]
    {
        auto& box = metronome.clickModeBox;

        // The other item ids are the ClickMode values themselves, so the ids in the box must
        // follow that enum.
        if (box.getSelectedId() != MetronomeControls::rhythmCheckId)
            return setMetronomePlayback (static_cast<ClickMode> (box.getSelectedId()));

        // The rhythm check is an action and not a mode, so the box goes back to the mode in force.
        // A notification would run this handler again.
        box.setSelectedId (static_cast<int> (metronomePlaybackMode()), juce::dontSendNotification);
        showRhythmPerformers();
    };
}

void MainComponent::setMetronomeRunning (bool run)
{
    auto& controls = audioEngine.controls;

    // In a live meeting localMetronome is left alone, and a refused request only changes the
    // status line.
    if (! meetingSnapshot.live)
        controls.localMetronome = run;
    else if (! meetingSession.requestMetronome ({ .bpm = controls.bpm,
                                                  .numerator = controls.numerator,
                                                  .denominator = controls.denominator,
                                                  .pulse = controls.pulse,
                                                  .playing = run }))
        setStatusLine (utf8 ("Общий метроном ожидает совместимых клиентов и синхронизации."));

    updateControls();
}

void MainComponent::setMetronomePlayback (ClickMode mode)
{
    auto& controls = audioEngine.controls;
    const auto& shared = meetingSnapshot.current;

    // Muting one run stores its id, so it ends by itself: with run 7 muted, run 8 is heard.
    // Without a live, playing run there is no id to store, and the call returns with nothing
    // changed.
    if (mode == ClickMode::audible)
        controls.clickMutedRunId = 0;
    else if (mode == ClickMode::mutedForThisRun && meetingSnapshot.live && shared.playing && shared.runId != 0)
        controls.clickMutedRunId = shared.runId;
    else if (mode != ClickMode::off)
        return;

    controls.clickMuted = mode == ClickMode::off;
    settings.setValue (SettingsKey::metronomeDisabled, mode == ClickMode::off);
    updateControls();
}

ClickMode MainComponent::metronomePlaybackMode() const
{
    // Checked first, because turning the click off leaves an earlier muted run id in place.
    if (audioEngine.controls.clickMuted)
        return ClickMode::off;

    const auto runId = meetingSnapshot.current.runId;
    const auto runMuted = meetingSnapshot.live && runId > 0 && runId == audioEngine.controls.clickMutedRunId;
    return runMuted ? ClickMode::mutedForThisRun : ClickMode::audible;
}

bool MainComponent::startedSharedMetronome() const
{
    const auto* starter = findParticipant (meetingSnapshot, meetingSnapshot.starterId);
    return meetingSnapshot.starterKnown && starter != nullptr && starter->self;
}

bool MainComponent::startedByOther() const
{
    return meetingSnapshot.live && meetingSnapshot.current.playing && ! startedSharedMetronome();
}

void MainComponent::showRhythmPerformers()
{
    const auto snapshot = meetingSession.snapshot();

    if (! snapshot.rhythmAvailable)
        return;

    const auto choose = [this] (const juce::String& id)
    {
        // The menu is shown asynchronously, so this component may be gone by the time an item is
        // picked. The callback holds a SafePointer and its own copy of the id.
        return [self = SafePointer<MainComponent> (this), id]
        {
            if (self != nullptr && ! self->meetingSession.selectRhythmPerformer (id))
                self->setStatusLine (utf8 ("Проверка ритма недоступна. Нужны общий метроном и совместимые клиенты."));
        };
    };

    juce::PopupMenu menu;
    menu.addSectionHeader (utf8 ("Кто исполняет?"));

    for (const auto& person : snapshot.participants)
        if (person.connected)
            menu.addItem (person.self ? utf8 ("Я") : person.name, true, person.id == snapshot.rhythmPerformer,
                          choose (person.id));

    menu.addSeparator();
    menu.addItem (utf8 ("Закончить проверку ритма"), snapshot.rhythmPerformer.isNotEmpty(), false, choose ({}));
    menu.setLookAndFeel (&mainLookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (metronome.clickModeBox));
}

void MainComponent::followSharedMetronome()
{
    const auto& [current, pending] = std::tie (meetingSnapshot.current, meetingSnapshot.pending);
    // A pending change that is newer than the current one is shown already: with current at 4 and
    // pending at 5, the controls take 5.
    const auto& newest = pending.revision > current.revision ? pending : current;

    // Each revision is applied once. Otherwise every later call would overwrite an edit that the
    // user has not yet applied. Outside a live meeting the remembered revision stays as it was.
    if (! meetingSnapshot.live || std::exchange (lastMetronomeRevision, newest.revision) == newest.revision)
        return;

    metronome.tempoSlider.setValue (newest.bpm, juce::dontSendNotification);
    metronome.pulseBox.setSelectedId (newest.pulse, juce::dontSendNotification);

    // This selects the item with that text, and shows any other metre as plain text.
    metronome.meterBox.setText (juce::String (newest.numerator) + "/" + juce::String (newest.denominator),
                                juce::dontSendNotification);

    // The widgets were set without notifications, so their handlers did not run and the engine
    // must be given the values here.
    auto& controls = audioEngine.controls;
    controls.bpm = newest.bpm;
    controls.numerator = newest.numerator;
    controls.denominator = newest.denominator;
    controls.pulse = newest.pulse;
}

} // namespace corvane
