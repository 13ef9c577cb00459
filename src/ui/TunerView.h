#pragma once

#include "audio/tuner/TunerAnalyzer.h"
#include "audio/tuner/TunerNote.h"
#include "audio/tuner/TunerSettings.h"
#include "ui/SteadySlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace corvane
{
/** One tuner: the note heard, a status word and a cents meter, redrawn 20 times a second. Message thread only.

    The engine's `TunerSettings` record is the single source of truth: every view of a channel edits it directly and
    follows it, and stores each change under "tuner.<channel>." in the settings file. */
class TunerView : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    /** Loads the stored settings into the record. Channel 0 is the voice, 1 the instrument. With `showControls` the
        view carries the mode, target and reference controls. Everything referred to must outlive the view. */
    TunerView (TunerAnalyzer&, TunerSettings&, int channel, juce::PropertiesFile& settingsFile, bool showControls);

    /** Called when the user presses the mouse on the view. */
    std::function<void()> onClick;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    bool isInstrument() const noexcept;
    bool showsGuitarStrings() const noexcept;

    void loadSettings();
    void storeSettings();
    void setUpControls();
    void setUpStringButtons();
    void choose (TunerMode, int target);
    void showChoice();

    bool isInTune (const TunerNote&) const noexcept;
    juce::Colour colourOf (const TunerNote&) const;
    juce::String statusOf (const TunerNote&) const;
    void paintCompact (juce::Graphics&, const TunerNote&) const;
    void paintFull (juce::Graphics&, const TunerNote&, const TunerReading&) const;

    TunerAnalyzer& analyzer;
    TunerSettings& settings;
    const int channel;
    const bool showControls;
    juce::PropertiesFile& settingsFile;

    TunerMode shownMode = TunerMode::guitarStrings;
    int shownTarget = TunerSettings::automaticTarget;
    std::tuple<bool, TunerMode, int, double> lastTick; ///< whether there was a note, and the settings

    juce::ComboBox modeBox, targetBox;
    SteadySlider referenceSlider;
    std::array<juce::TextButton, 7> stringButtons;
};
} // namespace corvane
