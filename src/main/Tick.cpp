/*
 * Runs the main window's periodic work: each timer tick pulls values from the audio engine and the
 * meeting session, then brings the controls in line with them. Meters, gains and the meeting
 * snapshot are refreshed first, because the later steps read them. Checks that need not run on
 * every tick are spaced out with the tick counter. Drawing is kept down by comparing the current
 * values with those last painted.
 */
#include "main/MainComponent.h"
#include "platform/WindowEvents.h"
#include "ui/EngineView.h"

namespace corvane
{

void MainComponent::timerCallback()
{
    advanceMeters();
    followEngineGains();
    followMeeting();

    // The counter is tested here before it is incremented and below afterwards, so the two kinds
    // of slow work never share a tick. With 25 ticks a second, a tick that enters with 49 polls
    // the devices, and the next one, entering with 50, does this block.
    if (timerTicks % ticksPerSecond == 0)
    {
        recordDiagnosticsMetrics();
        pollUpdates();
    }

    if (++timerTicks % (2 * ticksPerSecond) == 0)
        pollDevices();

    collectCaptureSources (std::chrono::milliseconds::zero());
    refreshDevicesOnceIdle();
    followSharedMetronome();
    enableVisibleTuners();

    showMeetingTexts();
    showAudioTexts();
    showStripTitles();
    showPluginTexts();
    showClipButton();
    updateGallery();
    updateControls();
    refreshPartnerKeys();
    repaintWhatMoved();
    platform::pickUpStrandedWindowEvents();
}

void MainComponent::advanceMeters()
{
    constexpr auto firstTickSeconds = 0.04;
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The real time since the last tick is used, so a late tick still moves the meters by the
    // right amount: from 1000 to 1050 ms gives 0.05 s. The first tick has no predecessor and takes
    // a fixed value.
    const auto elapsed = lastTimerMs > 0.0 ? (now - lastTimerMs) / 1000.0 : firstTickSeconds;
    lastTimerMs = now;

    for (std::size_t stage = 0; stage < numChannelStrips; ++stage)
    {
        const StageTaps taps (audioEngine, stage);
        // The exchange reads and clears in one step, so a peak that arrives in between is not
        // lost. It also uses the value up, which is why the metrics and the meter share this one
        // copy.
        const auto peak = taps.peak->exchange (0.0f);
        meetingMetrics.notePeak (stage, peak);
        meterStates[stage].advance (peak, taps.clip->exchange (false), elapsed);
    }
}

void MainComponent::followEngineGains()
{
    // A slider that the mouse holds is left alone, or the tick would pull it back during a drag.
    // The silent update keeps onValueChange from writing the value to the engine and the settings
    // again.
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
        if (auto& slider = mixer.gainSlider (stage); ! slider.isMouseButtonDown (true))
            slider.setValue (gainDbOf (audioEngine.controls, stage), juce::dontSendNotification);
}

void MainComponent::followMeeting()
{
    // An attempt can be accepted and fail between two ticks, without any snapshot showing it as active.
    const auto wasUnderWay = isMeetingUnderWay();
    // Taken before the snapshot is replaced, since the header layout and the click mute below
    // depend on the change between the two.
    const auto wasActive = meetingSnapshot.active;

    meetingSnapshot = meetingSession.snapshot();
    const auto active = meetingSnapshot.active;

    keepAwake (active && meetingSnapshot.live);
    // Once set by a live snapshot, this survives later ones, so meetingEnded can tell a session
    // that ended from one that failed before admission.
    diagnosticsWasAdmitted |= meetingSnapshot.live;

    if (active && audioEngine.started())
        stopUnlessFitForMeeting ("Аудиоустройство изменило частоту или буфер. Местный звук приостановлен, встреча "
                                 "продолжается. Выберите 48 или 44,1 кГц и буфер до 512 samples.");

    if (const auto& url = meetingSnapshot.inviteUrl; meetingSnapshot.host && url.isNotEmpty())
        meeting.invitationField.setText (url);

    if (wasUnderWay && ! active)
        meetingEnded();

    // Run ids start again in every meeting, so an old one would silence some later run.
    if (! wasActive || ! active)
        audioEngine.controls.clickMutedRunId = 0;

    if (active != wasActive)
        layoutHeader();
}

void MainComponent::meetingEnded()
{
    using Reason = DiagnosticLog::EndReason;

    // The exchange clears the flag, so a second call cannot close the same diagnostics session
    // twice.
    if (std::exchange (meetingStartAccepted, false))
        diagnosticLog.endSession (diagnosticsSession, diagnosticsWasAdmitted ? Reason::ended : Reason::failed);

    stopLocalMedia();
    meeting.invitationField.clear();
    setStatusLine (meetingSnapshot.status);
    lastMetronomeRevision = -1;
    partnerId.clear();
}

// Lets a tuner run only where its result can be seen: its switch is on and its panel has an area,
// or processing is open for its source. With the voice switch on but the panel area empty, the
// voice tuner runs only while voice processing is open.
void MainComponent::enableVisibleTuners()
{
    const auto& variant = shownVariant();
    const auto hasArea = [this] (WorkspacePanel panel) { return ! workspaceView.hostBounds (panel).isEmpty(); };
    const auto voicePanel = layoutMode().isStudioPeopleVisible ? WorkspacePanel::people : WorkspacePanel::microphone;

    audioEngine.tuner.setEnabled (TunerAnalyzer::voice,
                                  (variant.voiceTuner && hasArea (voicePanel)) || processingSource == GainStage::voice);
    audioEngine.tuner.setEnabled (TunerAnalyzer::instrument,
                                  (variant.instrumentTuner && hasArea (WorkspacePanel::instrument))
                                      || processingSource == GainStage::instrument);
}

void MainComponent::showClipButton()
{
    const auto clipping =
        audioEngine.meters.clipAny
        || std::ranges::any_of (meterStates, [] (const auto& meter) { return meter.clipHoldSeconds > 0.0f; });

    // Nothing changed, so the possible relayout below is not repeated on every tick.
    if (clipping == statusBar.clipButton.isVisible())
        return;

    statusBar.clipButton.setVisible (clipping);

    // The one-row status bar has no spare room, so the others move aside.
    if (layoutMode().isCompactStudioActive)
        resized();
}

void MainComponent::repaintWhatMoved()
{
    // Stores the new value and compares the old one with it, so a change is reported once and the
    // next tick starts from what was painted.
    const auto changed = [] (auto& shown, const auto& now) { return std::exchange (shown, now) != now; };
    const auto repaintPanel = [this] (std::size_t stage, juce::Rectangle<int> area)
    {
        if (auto* panel = mixer.gainSlider (stage).getParentComponent())
            panel->repaint (area);
    };

    for (std::size_t stage = 0; stage < numChannelStrips; ++stage)
        if (changed (painted.meters[stage], meterStates[stage]))
            repaintPanel (stage, meterBounds[stage].expanded (1)); // the marks stand out a little

    const auto& meters = audioEngine.meters;

    // A stopped click counts as beat -1, so stopping also repaints the dots. The numerator is part
    // of the pair because the number of dots can change while the beat stays the same.
    if (changed (painted.beatOfBar,
                 std::pair (meters.clickPlaying ? meters.beat.load() : -1, audioEngine.controls.numerator.load())))
        repaintPanel (GainStage::click, beatDotsBounds);

    decltype (painted.notes) notes;
    std::ranges::copy (meters.notes, notes.begin());

    if (changed (painted.notes, notes))
        piano.repaint();

    // The user is counted too: three peers make four people, and a meeting that is not live counts
    // as zero. The repaint reaches up to the window's top edge.
    if (changed (painted.peopleInMeeting, meetingSnapshot.live ? meetingSnapshot.peerCount + 1 : 0))
        repaint (headerBounds.withTop (0));
}

} // namespace corvane
