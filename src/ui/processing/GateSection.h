#pragma once

#include "ui/processing/ProcessingSection.h"

#include <functional>

namespace corvane
{
/** The noise gate's controls on the processing panel. It knows no engine: it shows settings and hands them back. */
class GateSection
{
public:
    GateSection();

    std::function<void()> onChange, onResetFloor;
    /** The advanced controls were folded or unfolded, so the page needs a new layout. */
    std::function<void()> onFold;

    bool advanced = false;

    void setSettings (const GateSettings&);
    GateSettings getSettings() const;

    void refresh (const ProcessingReadout&);
    void layOut (ProcessingRows&, bool shown);

private:
    void setUpTexts();

    juce::ToggleButton enabledToggle, adaptiveToggle, lookaheadToggle;
    juce::TextButton advancedButton, resetFloorButton;
    ProcessingLabel gateLine, adaptiveLine, lookaheadLine, thresholdCaption;
    ProcessingLabel bufferCaption { "Буфер lookahead (0,25–10 мс)" };
    ProcessingLabel attackCaption { "Атака · как быстро открывать гейт" };
    ProcessingLabel holdCaption { "Удержание · пауза перед закрытием" };
    ProcessingLabel releaseCaption { "Затухание · как плавно закрывать гейт" };
    ProcessingLabel hint { "Снизьте порог, если теряются тихие ноты или окончания. "
                           "Буфер звуковой карты настраивается в главном окне." };

    ProcessingSlider threshold { "Порог открытия гейта", -80.0, 0.0, 0.5, " dBFS" };
    ProcessingSlider buffer { "Буфер lookahead в миллисекундах", 0.25, 10.0, 0.25, " мс" };
    ProcessingSlider attack { "Атака гейта", 0.05, 20.0, 0.05, " мс" };
    ProcessingSlider hold { "Удержание гейта", 0.0, 500.0, 1.0, " мс" };
    ProcessingSlider release { "Затухание гейта", 5.0, 1000.0, 1.0, " мс" };
};
} // namespace corvane
