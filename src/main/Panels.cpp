/*
 * Turns the rectangle given to each workspace panel into bounds for the controls in it.
 * placePanel() remembers the rectangle and hands over to one method per kind of panel; channel
 * strips and the metronome take their slots from layout functions, the people and keyboard panels
 * cut theirs out of the area step by step. Whatever is painted instead of being a component, such
 * as meters and beat dots, has its rectangle stored here for the painting code.
 */
#include "main/MainComponent.h"

#include "main/ControlRow.h"
#include "ui/TunerView.h"
#include "ui/workspace/PanelLayouts.h"

namespace corvane
{
namespace
{
// A layout drops a control by giving it a slot without height. The control is then hidden even if
// it is wanted, so callers need no separate test for each missing slot.
void placeOrHide (juce::Component& control, juce::Rectangle<int> slot, bool wanted = true)
{
    control.setBounds (slot);
    control.setVisible (wanted && slot.getHeight() > 0);
}
} // namespace

void MainComponent::placePanel (WorkspacePanel panel, juce::Rectangle<int> area)
{
    // Stored for every kind of panel, because paintPanel() later finds the place of the keyboard's
    // colour caption from it.
    panelBounds[panel] = area;

    if (const auto stage = stripStage (panel))
        placeChannelStrip (*stage, area.getWidth());
    else if (panel == WorkspacePanel::people)
        placePeoplePanel (area);
    else if (panel == WorkspacePanel::keyboard)
        placeKeyboardPanel (area);
    else if (panel == WorkspacePanel::metronome)
        placeMetronomePanel (area.getWidth());
    else
        placeSettingsPanel (area);
}

void MainComponent::placePeoplePanel (juce::Rectangle<int> area)
{
    const auto mode = layoutMode();
    auto& tuner = *tunerViews[GainStage::voice];
    const bool showsTuner = mode.isStudioPeopleVisible && shownVariant().voiceTuner;

    // The voice tuner has two possible homes. While the people panel is visible its visibility is
    // decided here; otherwise placeChannelStrip() decides it, and this method must leave it alone.
    if (mode.isStudioPeopleVisible)
        tuner.setVisible (showsTuner);

    if (mode.isWindowsStudioActive)
    {
        const bool wantsColumn = studioPage == StudioPage::lesson && mode.isWideStudioWindow
                                 && ! workspaceView.isPanelShown (WorkspacePanel::inspector);
        galleryView.setBounds (area);
        // Here the gallery gets the whole area and is handed the tuner, or null when no tuner is
        // shown, so nothing is cut off for it.
        galleryView.setCompanion (wantsColumn, showsTuner ? &tuner : nullptr);
        return;
    }

    if (showsTuner)
    {
        // In a low or very wide window a tuner below the gallery would cost too much height, so it
        // goes to the right if the area is at least 700 pixels wide.
        const bool heightIsScarce = getHeight() < 730 || isUltraWide (getWidth(), getHeight());

        if (mode.isCompactStudioActive)
            tuner.setBounds (area.removeFromBottom (34).reduced (8, 0));
        else if (heightIsScarce && area.getWidth() >= 700)
            tuner.setBounds (area.removeFromRight (244).reduced (8, 0).removeFromTop (70));
        else
            tuner.setBounds (area.removeFromBottom (55).reduced (10, 0));
    }

    // Comes after the tuner has been cut off, since each removeFrom call shrinks the area and the
    // gallery takes what is left.
    galleryView.setCompanion (false, nullptr);
    galleryView.setBounds (area);
}

void MainComponent::placeKeyboardPanel (juce::Rectangle<int> bounds)
{
    const auto mode = layoutMode();
    auto area = bounds.reduced (6, 4);
    ControlRow row (area.removeFromTop (28), 6);
    row.addRight (keyboard.resetNotesButton, 124);

    // At 540 pixels the inner width is 528, and the three fixed controls take 124 + 160 + 168 =
    // 452 of it, which leaves the legend a small rest. Anything narrower gets two more rows.
    if (mode.isStudio && bounds.getWidth() >= 540)
    {
        row.addLeft (keyboard.partnerBox, 160);
        row.addLeft (keyboard.followToggle, 168);
        keyboard.keysLegendLabel.setBounds (row.rest());
    }
    else
    {
        keyboard.partnerBox.setBounds (row.rest());
        keyboard.followToggle.setBounds (area.removeFromTop (26));
        keyboard.keysLegendLabel.setBounds (area.removeFromTop (24));
    }

    // Keeps a strip free for the caption that paintPanel() draws. The compact studio has no such
    // caption, so the piano gets that height too.
    area.removeFromBottom (mode.isCompactStudioActive ? 0 : keyColoursHeight);
    piano.setBounds (area);
}

void MainComponent::placeChannelStrip (std::size_t stage, int width)
{
    const auto& variant = shownVariant();
    const bool shown = isMixerShown(), isHeadphones = stage == GainStage::output;
    // The instrument strip holds its tuner in every layout, the voice strip only while the people
    // panel is not showing it. Holding a tuner does not yet mean showing it, which depends on the
    // variant.
    const bool holdsTuner =
        stage == GainStage::instrument || (stage == GainStage::voice && ! layoutMode().isStudioPeopleVisible);
    const bool showsTuner = holdsTuner && ! variant.isCompactStudio()
                            && (stage == GainStage::voice ? variant.voiceTuner : variant.instrumentTuner);

    const auto slots = layoutChannelStrip (width, variant.compactMixer, isHeadphones, showsTuner, variant.studio,
                                           variant.isCompactStudio());

    meterBounds[stage] = slots.meter;
    placeOrHide (mixer.stripTitleLabels[stage], slots.title, shown);
    placeOrHide (mixer.gainSlider (stage), slots.gain, shown);
    placeOrHide (mixer.stripInfoLabels[stage], slots.info, shown);
    placeOrHide (mixer.stripDetailLabels[stage], slots.detail, shown);
    placeOrHide (mixer.processingButtons[stage], slots.processing, shown);
    placeOrHide (mixer.stripToggle (stage), isHeadphones ? slots.monitor : slots.mute, shown);

    // Not every strip has a plug-in button; for those without one the pointer is null.
    if (auto* button = mixer.pluginButton (stage))
        placeOrHide (*button, slots.plugins, shown);

    // A strip that does not hold a tuner must not touch it, or it would undo what
    // placePeoplePanel() has set.
    if (holdsTuner)
        placeOrHide (*tunerViews[stage], slots.tuner, shown);
}

void MainComponent::placeMetronomePanel (int width)
{
    const auto slots = layoutMetronomePanel (width, layoutMode().isStudio);

    metronome.metronomeButton.setBounds (slots.start);
    metronome.tempoSlider.setBounds (slots.tempo);
    metronome.meterBox.setBounds (slots.meter);
    metronome.pulseBox.setBounds (slots.pulse);
    metronome.applyMetronomeButton.setBounds (slots.apply);
    metronome.clickModeBox.setBounds (slots.clickMode);
    metronome.metronomeStatusLabel.setBounds (slots.status);
    mixer.clickGainSlider.setBounds (slots.clickGain);
    mixer.processingButtons[GainStage::click].setBounds (slots.autoGain);
    // Unlike the controls above, these two labels may get a slot without height and then
    // disappear.
    placeOrHide (mixer.stripInfoLabels[GainStage::click], slots.info);
    placeOrHide (mixer.stripDetailLabels[GainStage::click], slots.detail);

    // Read by paintMetronomePanel(), which draws the dots and the caption itself.
    beatDotsBounds = slots.beats;
    clickCaptionBounds = slots.clickCaption;
}

} // namespace corvane
