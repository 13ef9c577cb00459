#pragma once

#include "ui/EngineView.h"
#include "ui/processing/ProcessingSection.h"

#include <functional>

namespace corvane
{
/** The manual and automatic gain of one source on the processing panel. Writes the engine's controls and the
    settings, both of which must outlive it. */
class GainSection
{
public:
    GainSection (AudioControls&, juce::PropertySet& settings);

    /** The mode changed, so the page needs a refresh. */
    std::function<void()> onModeChange;

    void showSource (const ProcessingReadout&);

    /** True when the page needs a new layout. */
    bool refresh (const ProcessingReadout&);

    void layOut (ProcessingRows&, bool narrow, bool withHelp);

    int getTop() const { return caption.getY(); }

private:
    void connect();
    AutoGainSettings& autoGain() const { return controls.autoGain[shown.stage]; }

    AudioControls& controls;
    juce::PropertySet& settings;
    ProcessingReadout shown;
    GainTrend trend;
    double progress = 0.0;

    ProcessingLabel caption, status, help;
    ProcessingLabel targetCaption { "Целевой пик · запас до 0 dBFS" };
    juce::ComboBox modeBox;
    ProcessingSlider gain { "Усиление выбранного источника", minGainDb, maxGainDb, 0.1, " dB" };
    ProcessingSlider target { "Целевой пик автогейна", AutoGainSettings::minTargetDb, AutoGainSettings::maxTargetDb,
                              0.5, " dBFS" };
    juce::TextButton calibrateButton;
    juce::ProgressBar progressBar { progress };
};
} // namespace corvane
