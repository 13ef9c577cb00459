/*
 * Builds a scrolling page for one source's processing and keeps it current. The panel owns the
 * viewport, clamps and reports the choice of source and sets the page's width; the page works out
 * its own height from the rows it lays out. Ten times a second, while showing, the page takes one
 * readout from the engine and passes it to its sections. Edits travel back through the sections
 * into the engine's controls and the settings.
 */
#include "ui/processing/ProcessingPanel.h"

#include "audio/AudioEngine.h"
#include "core/Text.h"
#include "ui/Palette.h"
#include "ui/TunerView.h"
#include "ui/processing/GainSection.h"
#include "ui/processing/GateSection.h"
#include "ui/processing/ProcessingSettings.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr int refreshHz = 10;
constexpr int narrowBelowWidth = 330;
constexpr int voiceTunerHeight = 126, instrumentTunerHeight = 158;

// The box's item index is used directly as the stage, so the names must stand in `GainStage`
// order.
constexpr std::array<const char*, GainStage::count> sourceNames { "Микрофон", "Инструмент · моно / стерео",
                                                                  "Общий выход · наушники",
                                                                  "Клавиши · Grand Piano / VSTi",
                                                                  "Метроном · личная громкость" };
} // namespace

// The page inside the viewport. Its `stage` is the only record of the selected source, which the
// panel reads from here instead of keeping a copy.
class ProcessingPanel::Content : public juce::Component, private juce::Timer
{
public:
    Content (AudioEngine& audioEngine, juce::PropertiesFile& settingsFile)
        : engine (audioEngine),
          settings (settingsFile),
          voiceTuner (engine.tuner, engine.controls.voiceTuner, TunerAnalyzer::voice, settings, true),
          instrumentTuner (engine.tuner, engine.controls.instrumentTuner, TunerAnalyzer::instrument, settings, true),
          gain (engine.controls, settings)
    {
        setTitle (utf8 ("Обработка звука"));
        sourceBox.setTitle (utf8 ("Источник обработки"));

        for (const auto* name : sourceNames)
            sourceBox.addItem (utf8 (name), sourceBox.getNumItems() + 1);

        // Goes out to the panel, which calls `showSource` in return, so that a user's choice and
        // `selectSource` take the same path.
        sourceBox.onChange = [this] { onSourceChosen (sourceBox.getSelectedItemIndex()); };
        gate.onChange = [this] { applyGate(); };
        gate.onResetFloor = [this] { resetNoiseFloor(); };
        gate.onFold = [this] { resized(); };
        gain.onModeChange = [this] { refresh(); };

        // The page has no width yet, so this layout is provisional; the panel's first sizing
        // repeats it.
        showSource (GainStage::voice);
        startTimerHz (refreshHz);
    }

    std::function<void (int)> onSourceChosen;

    std::size_t getStage() const noexcept { return stage; }

    void showSource (std::size_t newStage)
    {
        stage = newStage;
        // Quiet, since a notification would travel through the panel and end up here again.
        sourceBox.setSelectedItemIndex ((int) stage, juce::dontSendNotification);
        sourceBox.setTooltip (sourceBox.getText());

        const auto readout = ProcessingReadout::take (engine, stage);
        // Both sections are loaded before the layout, which depends on the gain mode just shown. A
        // source without a gate loads default gate settings into controls that the layout then
        // hides.
        gate.setSettings (readout.gate);
        gain.showSource (readout);
        resized();
        refresh();
    }

    bool verifyFits()
    {
        const bool wasAdvanced = gate.advanced;
        const bool fits = fitsWith (false) && fitsWith (true);
        // Put back whatever the outcome, so the check leaves the page folded or unfolded as the
        // user had it.
        gate.advanced = wasAdvanced;
        resized();
        return fits;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::deepBackground);
        g.setColour (juce::Colour (0xff182331));
        g.fillRoundedRectangle (status.getBounds().expanded (4).toFloat(), 6.0f);
        g.setColour (juce::Colour (0xff28364a));
        // The line borrows its left edge and width from the status label and falls in the 14
        // pixels that `GainSection::layOut` leaves above its caption.
        g.fillRect (status.getBounds().withY (gain.getTop() - 9).withHeight (1));
    }

    void resized() override
    {
        const bool hasGate = gateOf (engine.controls, stage) != nullptr;

        ProcessingRows rows (*this, 12);
        rows.add (sourceBox, 32);
        rows.add (status, 48, 10);
        gate.layOut (rows, hasGate);
        rows.add (voiceTuner, voiceTunerHeight, 4, stage == GainStage::voice);
        rows.add (instrumentTuner, instrumentTunerHeight, 4, stage == GainStage::instrument);
        gain.layOut (rows, getWidth() < narrowBelowWidth, hasGate && gate.advanced);

        // A changed height makes JUCE call `resized` again. The second pass arrives at the same
        // height and ends there, which holds only as long as no row depends on the page's current
        // height.
        setSize (getWidth(), rows.bottom());
        // The painted box and line follow the rows, which can move even if the page's size stays
        // the same.
        repaint();
    }

private:
    void timerCallback() override
    {
        if (isShowing())
            refresh();
    }

    void refresh()
    {
        const auto readout = ProcessingReadout::take (engine, stage);
        status.show (readout.status());
        status.setTooltip (readout.statusTooltip());
        status.setDescription (status.getTooltip());
        gate.refresh (readout);

        // The gain section reports that its calibration button must appear or vanish; only then is
        // the page laid out again.
        if (gain.refresh (readout))
            resized();
    }

    void applyGate()
    {
        if (auto* controls = gateOf (engine.controls, stage))
        {
            // Stored before saving, because `saveGate` is given the engine's controls and not the
            // new values.
            controls->store (gate.getSettings());
            saveGate (settings, engine.controls, stage);
            refresh();
        }
    }

    void resetNoiseFloor()
    {
        if (auto* controls = gateOf (engine.controls, stage))
            controls->resetFloorRequest = true;
    }

    bool fitsWith (bool advanced)
    {
        gate.advanced = advanced;
        resized();

        // Folded, and at a usual width, the page is to need little scrolling beyond its tuner.
        const int tuner = voiceTuner.isVisible() ? voiceTunerHeight + 10
                                                 : (instrumentTuner.isVisible() ? instrumentTunerHeight + 10 : 0);

        // Allows 600 + 126 + 10 = 736 pixels for the microphone, 768 for the instrument and 600
        // for the others. Below a width of 270 the height is not judged.
        if (! advanced && getWidth() >= 270 && getHeight() > 600 + tuner)
            return false;

        // Hidden children pass; a visible one must have a size and lie wholly inside the page.
        // Overlaps are not looked for.
        return std::ranges::all_of (getChildren(),
                                    [this] (const juce::Component* child)
                                    {
                                        const auto bounds = child->getBounds();
                                        return ! child->isVisible()
                                               || (! bounds.isEmpty() && getLocalBounds().contains (bounds));
                                    });
    }

    // Declared ahead of the tuners and the gain section, which are built from these references;
    // members are initialised in declaration order.
    AudioEngine& engine;
    juce::PropertiesFile& settings;
    std::size_t stage = GainStage::voice;

    juce::ComboBox sourceBox;
    ProcessingLabel status;
    GateSection gate;
    TunerView voiceTuner, instrumentTuner;
    GainSection gain;
};

//==============================================================================
ProcessingPanel::ProcessingPanel (AudioEngine& engine, juce::PropertiesFile& settings)
    : content (std::make_unique<Content> (engine, settings))
{
    setTitle (utf8 ("Обработка выбранного источника"));
    content->onSourceChosen = [this] (int source) { selectSource (source); };

    viewport.setScrollBarsShown (true, false);
    // `false` leaves ownership with `content`. The viewport is declared after it and so is
    // destroyed first, while the page still exists.
    viewport.setViewedComponent (content.get(), false);
    addAndMakeVisible (viewport);
    setSize (340, 600);
}

// Defined here, where `Content` is complete, as the `unique_ptr` needs that to delete it.
ProcessingPanel::~ProcessingPanel() = default;

void ProcessingPanel::selectSource (int source)
{
    const int previous = selectedSource();
    // An index of -3 selects 0 and one of 9 selects 4.
    content->showSource ((std::size_t) std::clamp (source, 0, (int) GainStage::count - 1));
    viewport.setViewPosition (0, 0);

    // Choosing the same source again reloads it and scrolls to the top, but is not reported.
    if (selectedSource() != previous)
        juce::NullCheckedInvocation::invoke (onSourceChanged, selectedSource());
}

int ProcessingPanel::selectedSource() const
{
    return (int) content->getStage();
}

bool ProcessingPanel::verifyFits()
{
    return viewport.getBounds() == getLocalBounds() && viewport.getWidth() >= content->getWidth()
           && content->verifyFits();
}

void ProcessingPanel::resized()
{
    viewport.setBounds (getLocalBounds());
    // The bar's width is set aside even when no bar is needed, so unfolding the advanced controls
    // cannot narrow the page and shift its wrapping.
    content->setSize (std::max (getWidth() - viewport.getScrollBarThickness(), 1), content->getHeight());
}
} // namespace corvane
