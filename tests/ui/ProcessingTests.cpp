/*
 * Drives the processing panel, its status texts and the tuner views against an engine that is run
 * by hand. Edits go in through the controls a user would find by title, and come out in two places
 * that are checked separately: the engine's shared control values and the stored settings. Loading
 * is tested the other way round, from damaged stored text to repaired control values. Views pick
 * up changes made elsewhere after a delay, so such checks either poll or force a refresh first.
 */
#include "UiTest.h"
#include "support/EngineRig.h"
#include "ui/Palette.h"
#include "ui/TunerView.h"
#include "ui/processing/ProcessingPanel.h"
#include "ui/processing/ProcessingReadout.h"
#include "ui/processing/ProcessingSettings.h"

namespace corvane::test
{
namespace
{
// Synchronous, so that the listeners have run and the engine's values can be checked on the next
// line.
constexpr auto now = juce::sendNotificationSync;

// The settings live in memory: there is no file behind them and saving is switched off, so tests
// cannot affect each other through the disk. The controls refer into the rig, which therefore has
// to be declared first.
struct SoundPageTest : UiTest
{
    static juce::PropertiesFile::Options inMemory()
    {
        juce::PropertiesFile::Options options;
        options.doNotSave = true;
        return options;
    }

    void store (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [key, value] : values)
            settings.setValue (key, value);
    }

    EngineRig rig;
    AudioControls& controls = rig.engine.controls;
    juce::PropertiesFile settings { juce::File(), inMemory() };
};

using ProcessingTest = SoundPageTest;

struct TunerViewTest : SoundPageTest
{
    // Builds a view on the engine's own record for the channel. Two views of one channel thus
    // share both that record and the settings, which is how they can follow each other.
    std::unique_ptr<TunerView> makeTuner (int channel, bool withControls, int height)
    {
        auto& record = channel == TunerAnalyzer::voice ? controls.voiceTuner : controls.instrumentTuner;
        auto tuner = std::make_unique<TunerView> (rig.engine.tuner, record, channel, settings, withControls);
        tuner->setSize (228, height);
        return tuner;
    }
};

/** The panel in a real window, under a real pointer and its wheel. */
struct ProcessingWindowTest : WindowTest
{
    AudioControls& controls() { return rig.engine.controls; }

    void turnWheelOver (juce::Component& control)
    {
        // The panel is the desktop window, so the control's centre has to be converted to the
        // panel's coordinates before the pointer can be sent there.
        moveMouse (*panel, panel->getLocalArea (&control, control.getLocalBounds()).getCentre());
        // Button 5 is a wheel step downwards in X11.
        display.xdotool ({ "click", "5" });
    }

    // Casting to a reference throws if the panel's first child is ever something other than the
    // viewport, instead of handing out a null pointer.
    juce::Viewport& viewport() const { return dynamic_cast<juce::Viewport&> (*panel->getChildComponent (0)); }

    EngineRig rig;
    juce::PropertiesFile settings { juce::File(), SoundPageTest::inMemory() };
    // Declared last, so the panel is destroyed before the settings and the engine it refers to.
    std::unique_ptr<ProcessingPanel> panel = std::make_unique<ProcessingPanel> (rig.engine, settings);
};

bool hasLabelStarting (juce::Component& root, const char* start)
{
    // Compares beginnings, since the rest of such a label may hold further readings.
    return std::ranges::any_of (visibleDescendants<juce::Label> (root),
                                [&] (auto* label) { return label->getText().startsWith (utf8 (start)); });
}
} // namespace

TEST_F (ProcessingTest, DamagedSettingsAreRepairedOnLoad)
{
    // Numbers out of range go to the nearest limit: a threshold of 12 becomes 0, a release of 2000
    // becomes 1000, a click target of -40 becomes -18. Text that is no finite number cannot be
    // clamped, so "nan" and "abc" leave the gate's hold and buffer at their defaults. Of the
    // modes, 2 is the highest that is accepted, and 3 falls back to manual.
    store ({ { "voiceGate.threshold", "12" },
             { "voiceGate.attack", "0" },
             { "voiceGate.release", "2000" },
             { "voiceGate.hold", "nan" },
             { "voiceGate.bufferMs", "abc" },
             { "outputAutoGain.mode", "3" },
             { "midiAutoGain.mode", "2" },
             { "midiAutoGain.targetDb", "inf" },
             { "clickAutoGain.targetDb", "-40" } });
    loadProcessingSettings (rig.engine, settings);

    EXPECT_EQ (controls.voiceGate.load(), (GateSettings { .threshold = 0.0f, .attack = 0.05f, .release = 1000.0f }));
    // Nothing was stored for this gate, so loading must leave its defaults alone.
    EXPECT_EQ (controls.instrumentGate.load(), GateSettings());
    EXPECT_EQ (controls.autoGain[GainStage::output].mode, AutoGainMode::manual);
    EXPECT_EQ (controls.autoGain[GainStage::synth].mode, AutoGainMode::continuous);
    EXPECT_EQ (controls.autoGain[GainStage::synth].targetDb, -6.0f);
    EXPECT_EQ (controls.autoGain[GainStage::click].targetDb, -18.0f);
}

TEST_F (ProcessingTest, EditsReachOnlyTheShownSourceAndSurviveARestart)
{
    ProcessingPanel panel (rig.engine, settings);
    std::vector<int> reported;
    panel.onSourceChanged = [&] (int source) { reported.push_back (source); };

    // Ids in the box start at 1 and sources at 0, so id 2 is source 1, the instrument.
    control<juce::ComboBox> (panel, "Источник обработки").setSelectedId (2, now);
    click (control (panel, "Noise gate · выключен"));
    click (control (panel, "Дополнительно"));
    click (control (panel, "Lookahead · сохранить атаку"));
    control<juce::Slider> (panel, "Удержание гейта").setValue (200.0, now);
    // The bottom of the slider means silence: the engine's gain becomes exactly 0, while the
    // setting keeps the -60 dB.
    control<juce::Slider> (panel, "Усиление выбранного источника").setValue (-60.0, now);

    // There is no source 9. The request must be ignored without a report, which is why 1 and 4 are
    // all that is expected below.
    panel.selectSource (9);
    panel.selectSource (4);
    EXPECT_EQ (findControl (panel, "Скрыть дополнительные"), nullptr);
    control<juce::ComboBox> (panel, "Режим усиления").setSelectedId (3, now);
    control<juce::Slider> (panel, "Целевой пик автогейна").setValue (-12.0, now);

    EXPECT_EQ (reported, (std::vector { 1, 4 }));
    EXPECT_EQ (controls.instrumentGain, 0.0f);
    EXPECT_EQ (settings.getDoubleValue ("instrumentGainDb"), -60.0);
    EXPECT_TRUE (controls.autoGain[GainStage::click].resetRequest);

    // A second engine that loads the same settings stands in for the restarted program. The loop
    // below then holds the live and the reloaded values to the same expectations.
    EngineRig restarted;
    loadProcessingSettings (restarted.engine, settings);

    for (const auto* each : { &controls, &restarted.engine.controls })
    {
        EXPECT_EQ (each->instrumentGate.load(), (GateSettings { .enabled = true, .lookahead = true, .hold = 200.0f }));
        EXPECT_EQ (each->voiceGate.load(), GateSettings());
        EXPECT_EQ (each->autoGain[GainStage::click].mode, AutoGainMode::continuous);
        EXPECT_EQ (each->autoGain[GainStage::click].targetDb, -12.0f);
    }
}

TEST_F (ProcessingTest, ACalibrationRunsFromTheButtonToItsResult)
{
    ProcessingPanel panel (rig.engine, settings);
    control<juce::ComboBox> (panel, "Режим усиления").setSelectedId (2, now);
    EXPECT_FALSE (control (panel, "Калибровать · 10 секунд").isEnabled());

    // Off screen the panel does not refresh by itself.
    const auto runAndRefresh = [&] (double seconds)
    {
        rig.runFor (seconds);
        panel.selectSource (0);
    };

    // A peak of 0.25 is 20 · log10 (0.25) = -12.04 dBFS, which the panel shows as -12.0.
    rig.input = [] (int, std::int64_t frame) { return sineAt (frame, 440.0, 0.25); };
    rig.start();
    runAndRefresh (0.1);
    ASSERT_TRUE (control (panel, "Калибровать · 10 секунд").isEnabled());
    EXPECT_TRUE (hasLabelStarting (panel, "Вход: -12.0 → после: -12.0 dBFS"));

    click (control (panel, "Калибровать · 10 секунд"));
    runAndRefresh (4.0);
    EXPECT_TRUE (hasLabelStarting (panel, "Осталось 6.0 с"));
    panel.setSize (340, 760);
    snapshot (panel, "processing-calibrating");

    click (control (panel, "Отменить калибровку"));
    // Cancelling takes effect as the engine runs on, so a short run comes before the check that
    // the progress bar is gone.
    runAndRefresh (0.1);
    EXPECT_EQ (findControl<juce::ProgressBar> (panel, "Ход калибровки"), nullptr);

    click (control (panel, "Калибровать · 10 секунд"));
    // Longer than the ten seconds, and starting from zero: the four seconds before the
    // cancellation do not count.
    runAndRefresh (11.0);
    EXPECT_TRUE (hasLabelStarting (panel, "Готово: усиление зафиксировано"));
    // 6 dB of gain lifts the -12 dBFS peak to about -6.
    EXPECT_NEAR (control<juce::Slider> (panel, "Усиление выбранного источника").getValue(), 6.0, 0.15);

    // A running engine alone does not enable the button: after a start with these arguments it is
    // disabled again.
    rig.engine.start (48000.0, 128, -1, 2, true, {});
    runAndRefresh (0.1);
    EXPECT_FALSE (control (panel, "Калибровать · 10 секунд").isEnabled());
}

TEST_F (ProcessingTest, EverySourceFitsEveryWidth)
{
    ProcessingPanel panel (rig.engine, settings);
    click (control (panel, "Дополнительно"));

    for (const int width : { 216, 300, 340, 620 })
        for (const auto mode : { AutoGainMode::manual, AutoGainMode::calibration })
            for (int source = 0; source < 5; ++source)
            {
                // The mode is written straight to the controls, behind the panel's back, and
                // selecting the source afterwards makes the panel show it.
                controls.autoGain[(size_t) source].mode = mode;
                // The first two sources get far more height than the others, as the additional
                // settings opened above belong to their pages.
                panel.setSize (width, source < 2 ? 1400 : 480);
                panel.selectSource (source);
                EXPECT_TRUE (panel.verifyFits()) << width << " " << source;

                if (mode == AutoGainMode::calibration)
                    snapshot (panel, "processing-" + juce::String (source) + "-" + juce::String (width));
            }
}

// Scrolling through the settings must not retune the tuner or move the gate on the way.
TEST_F (ProcessingWindowTest, TheWheelScrollsThePanelAndMovesOnlyTheSliderThatHasTheFocus)
{
    // Too low for the whole content, or there would be nothing to scroll.
    panel->setSize (340, 480);
    open (*panel);
    click (control (*panel, "Noise gate · выключен")); // or the gate's sliders would be disabled

    for (const auto* title : { "Опорная Ля4", "Порог открытия гейта" })
    {
        viewport().setViewPosition (0, 0);
        auto& slider = control<juce::Slider> (*panel, title);
        const auto before = slider.getValue();

        turnWheelOver (slider);
        // The scrolling has to be seen first. Otherwise the unchanged value below could just mean
        // that the wheel event had not arrived yet.
        EXPECT_TRUE (waitUntil ([&] { return viewport().getViewPositionY() > 0; })) << title;
        EXPECT_EQ (slider.getValue(), before) << title;
    }

    EXPECT_EQ (controls().voiceTuner.reference, 440.0);
    // A changed reference would have been stored, so the missing key shows that the slider was not
    // even touched for a moment.
    EXPECT_FALSE (settings.containsKey ("tuner.0.reference"));

    viewport().setViewPosition (0, 0);
    auto& focused = control<juce::Slider> (*panel, "Опорная Ля4");
    focused.grabKeyboardFocus();
    ASSERT_TRUE (focused.hasKeyboardFocus (true));
    turnWheelOver (focused);
    // The reverse order of proof: once the value has moved, the wheel event is known to be
    // handled, and the view must still be at the top.
    EXPECT_TRUE (waitUntil ([&] { return controls().voiceTuner.reference < 440.0; }));
    EXPECT_EQ (viewport().getViewPositionY(), 0);
}

TEST (ProcessingReadout, TellsAFaultFromASuccessAndRoundsTheDelayToSamples)
{
    ProcessingReadout readout { .running = true, .sampleRate = 44100.0, .mode = AutoGainMode::calibration };

    readout.phase = AutoGainPhase::inputClipped;
    EXPECT_EQ (readout.gainStatus (0).colour, Palette::fault);
    // The phase stays the same and only the stage changes: a clipped input is a fault where there
    // is an input to clip, but not for the synth.
    readout.stage = GainStage::synth;
    EXPECT_EQ (readout.gainStatus (0).colour, Palette::good);

    readout.stage = GainStage::voice;
    // A gate gain of 0 would be minus infinity in dB. With the gate off it is ignored and reads
    // 0.0 dB, with the gate on it is shown as -80.0.
    readout.gateGain = 0.0f;
    readout.gate = { .lookahead = true, .bufferMs = 0.75f };
    EXPECT_TRUE (readout.status().text.endsWith (utf8 ("Гейт выключен · ослабление 0.0 dB")));
    EXPECT_EQ (readout.lookaheadStatus(), utf8 ("Lookahead: +0.00 мс"));

    readout.gate = { .enabled = true, .lookahead = true, .bufferMs = 1.25f };
    EXPECT_TRUE (readout.status().text.endsWith (utf8 ("Гейт закрыт · ослабление -80.0 dB")));
    // 1.25 ms at 22050 Hz is 27.56 samples. Rounded to 28 whole samples, the delay is 28 / 22050 s
    // = 1.27 ms.
    readout.sampleRate = 22050.0;
    EXPECT_EQ (readout.lookaheadStatus(), utf8 ("Lookahead: +1.27 мс"));
}

TEST (GainTrend, IgnoresTinyStepsAndHoldsTheArrow)
{
    // The second argument is the time in milliseconds. A step of 0.005 is too small for an arrow.
    // The fall at 1100 shows one that lasts while the value rests, up to but not including 1900,
    // 800 ms later. The rise of 0.1 then turns it upwards.
    GainTrend trend (0.0);
    EXPECT_EQ (trend.update (-0.005, 1000.0), 0);
    EXPECT_EQ (trend.update (-0.5, 1100.0), -1);
    EXPECT_EQ (trend.update (-0.5, 1899.0), -1);
    EXPECT_EQ (trend.update (-0.5, 1900.0), 0);
    EXPECT_EQ (trend.update (-0.4, 2000.0), 1);
}

TEST_F (TunerViewTest, DamagedSettingsAreRepairedOnLoad)
{
    // A reference that is no number becomes 440, and one of 500 is limited to 480. Target 128 is
    // one past the last MIDI note and becomes -1, no fixed target, while 0 is a proper note and
    // must survive.
    store ({ { "tuner.0.reference", "abc" },
             { "tuner.0.target", "128" },
             { "tuner.0.mode", "2" },
             { "tuner.1.reference", "500" },
             { "tuner.1.target", "0" },
             { "tuner.1.mode", "1" } });
    // Constructing a view is what loads and repairs the settings. The views are gone at once, but
    // the values stay in the engine's controls.
    makeTuner (0, false, 64);
    makeTuner (1, false, 64);

    // The unary plus reads a plain number out of each member, which a tuple can hold and compare.
    // An enumeration has no such operator, hence the load().
    const auto values = [] (const TunerSettings& s) { return std::tuple (+s.reference, +s.target, s.mode.load()); };
    EXPECT_EQ (values (controls.voiceTuner), std::tuple (440.0, -1, TunerMode::guitarStrings));
    EXPECT_EQ (values (controls.instrumentTuner), std::tuple (480.0, 0, TunerMode::chromatic));
}

TEST_F (TunerViewTest, TwoViewsOfAChannelFollowEachOther)
{
    const auto strip = makeTuner (1, false, 64), page = makeTuner (1, true, 158);
    auto& targets = control<juce::ComboBox> (*page, "Целевая нота с октавой · Авто или фиксация");
    // The six strings and one entry for automatic detection. In chromatic mode below it is 128
    // notes and that entry, 129.
    EXPECT_EQ (targets.getNumItems(), 7);

    click (control (*strip, "6"));
    // The sixth string is E2, MIDI note 40.
    EXPECT_EQ (settings.getIntValue ("tuner.1.target"), 40);
    EXPECT_TRUE (waitUntil ([&] { return targets.getText() == utf8 ("6 · Ми2"); }));

    // Changing the mode drops the fixed string, so the target goes back to -1. The page itself
    // updates at once, but the strip has to be waited for.
    control<juce::ComboBox> (*page, "Режим гитарного тюнера").setSelectedId (2, now);
    EXPECT_EQ (targets.getNumItems(), 129);
    EXPECT_EQ (controls.instrumentTuner.target, -1);
    EXPECT_TRUE (waitUntil ([&] { return findControl (*strip, "6") == nullptr; }));
}

TEST_F (TunerViewTest, TheNeedleShowsARealToneAgainstEachTunersTolerance)
{
    // G3, eight cents sharp: in tune for a singer, but not for a guitar.
    rig.input = [] (int, std::int64_t frame) { return sineAt (frame, 196.0 * std::exp2 (8.0 / 1200.0), 0.3); };
    rig.start();
    // Both channels are analysed, and the input function ignores its channel, so the two tuners
    // hear the same tone and differ only in how they judge it.
    rig.engine.tuner.setEnabled (TunerAnalyzer::voice, true);
    rig.engine.tuner.setEnabled (TunerAnalyzer::instrument, true);

    struct Case
    {
        int channel;
        bool withControls;
        int height;
        juce::Point<int> needle;
        juce::Colour colour;
    };

    // Height and controls select the layout, and with it the point where the needle must be. In
    // the layouts that are 228 wide with the needle at x = 130, it stands right of the centre at
    // 114, as a sharp note should. The 34 pixel strip has its needle elsewhere.
    for (const auto& c : { Case { 0, false, 58, { 130, 36 }, Palette::good },
                           { 0, true, 126, { 130, 36 }, Palette::good },
                           { 0, false, 34, { 84, 12 }, Palette::good },
                           { 1, false, 64, { 130, 36 }, Palette::warning },
                           { 1, true, 158, { 130, 36 }, Palette::warning } })
    {
        const auto tuner = makeTuner (c.channel, c.withControls, c.height);
        const auto name = "tuner-" + juce::String (c.channel) + "-" + juce::String (c.height);

        EXPECT_TRUE (waitUntil (
            [&]
            {
                // The analyser needs sound to work on, so each attempt feeds it some more before
                // looking at the picture.
                rig.run (16);
                return snapshot (*tuner, name).getPixelAt (c.needle.x, c.needle.y) == c.colour;
            }))
            << name;
    }
}
} // namespace corvane::test
