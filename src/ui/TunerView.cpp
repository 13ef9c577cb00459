/*
 * Shows how far a note is from its target and lets the user choose the mode, the target and the
 * reference pitch. A choice of mode or target goes through choose, which writes the shared
 * TunerSettings, stores them in the settings file and refreshes the controls. A timer compares the
 * settings with the copies in shownMode and shownTarget, so that changes made elsewhere appear
 * too, and requests a repaint when the picture may differ. paint takes a reading from the
 * analyzer, has describePitch turn it into a note and draws the compact or the full form.
 */
#include "ui/TunerView.h"

#include "core/Text.h"
#include "ui/Palette.h"
#include "ui/StoredNumber.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr int refreshHz = 20;
constexpr int numMidiNotes = 128;
constexpr int fullFormMinHeight = 42;
// The controls begin here, just below the lowest text of paintFull, which ends at 48 + 14.
constexpr int readoutHeight = 62;
constexpr double instrumentToleranceCents = 5.0, voiceToleranceCents = 10.0;
// A semitone is 100 cents, so the meter spans half of one to each side.
constexpr double meterRangeCents = 50.0;

/** Item ids start at 1, which is the automatic target's. */
constexpr int targetIdOffset = 2;

constexpr auto noStableNote = "Нет устойчивой ноты";

// Channel 1 and "target" give "tuner.1.target", so views of the same channel share their stored
// values.
juce::String settingsKey (int channel, const char* name)
{
    return "tuner." + juce::String (channel) + "." + name;
}

int targetOfStringButton (std::size_t button)
{
    return button == 0 ? TunerSettings::automaticTarget : guitarStrings[button - 1];
}

// Guitar strings are counted from the highest: of six, index 0 is number 6 and index 5 is number
// 1.
int stringNumber (std::size_t indexFromLowest)
{
    return (int) (guitarStrings.size() - indexFromLowest);
}

/** -1 at the flat end of the meter, 1 at the sharp end. */
float deflection (const TunerNote& note)
{
    // 25 cents give 0.5, while 80 cents stay at 1, so the marker does not run off the meter.
    return (float) std::clamp (note.cents / meterRangeCents, -1.0, 1.0);
}
} // namespace

TunerView::TunerView (TunerAnalyzer& source, TunerSettings& record, int tunerChannel, juce::PropertiesFile& file,
                      bool withControls)
    : analyzer (source), settings (record), channel (tunerChannel), showControls (withControls), settingsFile (file)
{
    setTitle (utf8 (isInstrument() ? "Гитарный тюнер" : "Голосовой тюнер"));
    setTooltip (utf8 ("Одна нота или открытая струна. Номер октавы как на MIDI-клавиатуре: До4 — средняя До. "
                      "Нажмите для настройки цели."));

    // The order matters: the slider takes its first value from the loaded settings, and showChoice
    // needs the mode box's items to be in place.
    loadSettings();
    setUpControls();
    setUpStringButtons();
    showChoice();
    startTimerHz (refreshHz);
}

bool TunerView::isInstrument() const noexcept
{
    return channel == TunerAnalyzer::instrument;
}

bool TunerView::showsGuitarStrings() const noexcept
{
    // Reads the copy, not the setting, so showChoice has to update shownMode before it asks.
    return isInstrument() && shownMode == TunerMode::guitarStrings;
}

void TunerView::loadSettings()
{
    const auto read = [this] (const char* name, auto fallback)
    { return storedNumber (settingsFile, settingsKey (channel, name), fallback); };

    const int target = read ("target", TunerSettings::automaticTarget);
    // Only 0 to 127 are notes; a stored 128 or any negative number selects the automatic target.
    settings.target = juce::isPositiveAndBelow (target, numMidiNotes) ? target : TunerSettings::automaticTarget;
    settings.mode = read ("mode", 0) == (int) TunerMode::chromatic ? TunerMode::chromatic : TunerMode::guitarStrings;
    settings.reference = std::clamp (read ("reference", TunerSettings::defaultReference), TunerSettings::minReference,
                                     TunerSettings::maxReference);
}

void TunerView::storeSettings()
{
    settingsFile.setValue (settingsKey (channel, "reference"), settings.reference.load());
    settingsFile.setValue (settingsKey (channel, "target"), settings.target.load());
    settingsFile.setValue (settingsKey (channel, "mode"), (int) settings.mode.load());
}

void TunerView::setUpControls()
{
    modeBox.setTitle (utf8 ("Режим гитарного тюнера"));
    // JUCE keeps id 0 for no selection, so an id is the mode's value plus 1 and the items must
    // follow the order of TunerMode.
    modeBox.addItemList ({ utf8 ("Стандартные 6 струн"), utf8 ("Хроматический") }, 1);
    // A new mode starts with the automatic target, since a note picked in the chromatic list may
    // not be among the strings.
    modeBox.onChange = [this] { choose (TunerMode (modeBox.getSelectedId() - 1), TunerSettings::automaticTarget); };
    addChildComponent (modeBox);
    modeBox.setVisible (showControls && isInstrument());

    targetBox.setTitle (utf8 ("Целевая нота с октавой · Авто или фиксация"));
    targetBox.onChange = [this] { choose (settings.mode, targetBox.getSelectedId() - targetIdOffset); };
    addChildComponent (targetBox);
    targetBox.setVisible (showControls);

    referenceSlider.setTitle (utf8 ("Опорная Ля4"));
    referenceSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 26);
    referenceSlider.setRange (TunerSettings::minReference, TunerSettings::maxReference, 0.1);
    referenceSlider.setTextValueSuffix (utf8 (" Гц"));
    referenceSlider.setValue (settings.reference, juce::dontSendNotification);
    // Attached after the range and the first value, so that setting up stores nothing.
    referenceSlider.onValueChange = [this]
    {
        settings.reference = referenceSlider.getValue();
        storeSettings();
    };
    addChildComponent (referenceSlider);
    referenceSlider.setVisible (showControls);
}

void TunerView::setUpStringButtons()
{
    for (std::size_t i = 0; i < stringButtons.size(); ++i)
    {
        auto& button = stringButtons[i];
        const int target = targetOfStringButton (i);

        button.setButtonText (i == 0 ? utf8 ("Авто") : juce::String (stringNumber (i - 1)));
        button.setTooltip (i == 0 ? utf8 ("Ближайшая открытая струна или её октава на 12-м ладу")
                                  : noteName (target) + utf8 (" · открытая струна и 12-й лад"));
        button.setTitle (utf8 ("Тюнер · струна ") + button.getButtonText());
        button.onClick = [this, target] { choose (TunerMode::guitarStrings, target); };
        addChildComponent (button);
    }
}

// Runs inside the boxes' own change handlers. showChoice alters the boxes without notifications,
// so this is not called again, and it updates the copies, so the next tick finds no difference.
void TunerView::choose (TunerMode mode, int target)
{
    settings.mode = mode;
    settings.target = target;
    storeSettings();
    showChoice();
}

void TunerView::showChoice()
{
    shownMode = settings.mode;
    shownTarget = settings.target;
    modeBox.setSelectedId ((int) shownMode + 1, juce::dontSendNotification);

    targetBox.clear (juce::dontSendNotification);
    targetBox.addItem (utf8 ("Авто · ближайшая нота"), TunerSettings::automaticTarget + targetIdOffset);

    if (showsGuitarStrings())
        for (std::size_t i = 0; i < guitarStrings.size(); ++i)
            targetBox.addItem (juce::String (stringNumber (i)) + utf8 (" · ") + noteName (guitarStrings[i]),
                               guitarStrings[i] + targetIdOffset);
    else
        for (int note = 0; note < numMidiNotes; ++note)
            targetBox.addItem (noteName (note), note + targetIdOffset);

    // A target that is not in the list, such as a note that no open string has, shows as the
    // automatic item at index 0. Only the display falls back; the setting keeps its value.
    targetBox.setSelectedItemIndex (std::max (targetBox.indexOfItemId (shownTarget + targetIdOffset), 0),
                                    juce::dontSendNotification);

    for (std::size_t i = 0; i < stringButtons.size(); ++i)
    {
        stringButtons[i].setToggleState (shownTarget == targetOfStringButton (i), juce::dontSendNotification);
        // With controls, the target box offers the same choice.
        stringButtons[i].setVisible (! showControls && showsGuitarStrings());
    }
}

void TunerView::timerCallback()
{
    // Only on a change: a box reports the user's choice asynchronously, and a tick in between must not undo it.
    if (shownMode != settings.mode || shownTarget != settings.target)
        showChoice();

    // Takes over a reference changed elsewhere, but not while the user is dragging the thumb.
    if (referenceSlider.getThumbBeingDragged() < 0)
        referenceSlider.setValue (settings.reference, juce::dontSendNotification);

    // Without a note the picture is the same from one tick to the next.
    const std::tuple now { analyzer.reading (channel).valid, shownMode, shownTarget, settings.reference.load() };

    // The exchange stands first so that it runs on each tick and `lastTick` stays current. When a
    // note ends, `valid` turns false, and that change brings one more repaint, which clears the
    // marker.
    if (std::exchange (lastTick, now) != now || std::get<bool> (now))
        repaint();
}

void TunerView::resized()
{
    const int count = (int) stringButtons.size();

    for (int i = 0; i < count; ++i)
    {
        // Multiplying before dividing spreads the remainder: 7 buttons in a width of 200 put the
        // first at 0 to 27 and the last at 171 to 199. Hidden buttons are placed too, because
        // showChoice reveals them without a new layout.
        const int left = i * getWidth() / count, right = (i + 1) * getWidth() / count - 1;
        stringButtons[(std::size_t) i].setBounds (left, 48, right - left, 16);
    }

    auto rest = getLocalBounds().withTrimmedTop (readoutHeight);

    for (auto* control : std::initializer_list<juce::Component*> { &modeBox, &targetBox, &referenceSlider })
    {
        // A hidden control leaves no gap: without the mode box, the target box starts at 62 and
        // the slider at 94.
        if (control->isVisible())
        {
            control->setBounds (rest.removeFromTop (28));
            rest.removeFromTop (4);
        }
    }
}

void TunerView::mouseDown (const juce::MouseEvent&)
{
    juce::NullCheckedInvocation::invoke (onClick);
}

//==============================================================================
bool TunerView::isInTune (const TunerNote& note) const noexcept
{
    return note.valid && std::abs (note.cents) <= (isInstrument() ? instrumentToleranceCents : voiceToleranceCents);
}

juce::Colour TunerView::colourOf (const TunerNote& note) const
{
    return isInTune (note) ? Palette::good : (note.valid ? Palette::warning : Palette::mutedText);
}

juce::String TunerView::statusOf (const TunerNote& note) const
{
    if (! note.valid)
        return utf8 (noStableNote);

    // The instrument's words tell the player to tighten or loosen the string; the voice's words
    // say that the pitch lies below or above.
    const auto* flat = isInstrument() ? "Подтяните" : "Ниже";
    const auto* sharp = isInstrument() ? "Ослабьте" : "Выше";
    const auto status = utf8 (isInTune (note) ? "Точно" : (note.cents < 0.0 ? flat : sharp));
    // The target is named only when it is fixed, as the automatic one is negative.
    return settings.target >= 0 ? noteName (note.target) + utf8 (" · ") + status : status;
}

void TunerView::paint (juce::Graphics& g)
{
    // One reading serves the whole picture, so the frequency and the cents that paintFull prints
    // belong together.
    const auto reading = analyzer.reading (channel);
    const auto note = describePitch (reading, isInstrument(), settings.target, settings.mode == TunerMode::chromatic,
                                     settings.reference);

    if (! showControls && ! isInstrument() && getHeight() < fullFormMinHeight)
        paintCompact (g, note);
    else
        paintFull (g, note, reading);
}

void TunerView::paintCompact (juce::Graphics& g, const TunerNote& note) const
{
    auto row = getLocalBounds().reduced (3, 0);

    g.setColour (colourOf (note));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText (note.valid ? noteName (note.nearest) : utf8 ("Тюнер"), row.removeFromLeft (65),
                juce::Justification::centredLeft);

    const auto cents = (note.cents > 0.0 ? "+" : "") + formatFixed (note.cents, 0) + utf8 (" центов");
    g.setFont (juce::Font (11.0f));
    g.drawText (note.valid ? cents : utf8 (noStableNote), row.removeFromRight (126), juce::Justification::centredRight);

    // The meter gets what the fixed columns leave: at a width of 300, 294 - 65 - 126 - 14 = 89
    // pixels.
    const auto meter = row.reduced (7, 0).withY ((getHeight() - 4) / 2).withHeight (4).toFloat();
    g.setColour (juce::Colour (0xff48505b));
    g.fillRoundedRectangle (meter, 2.0f);
    g.setColour (Palette::mutedText);
    g.fillRect (meter.withSizeKeepingCentre (1.0f, 10.0f));

    if (note.valid)
    {
        g.setColour (colourOf (note));
        // On a meter 89 wide, 25 cents move the marker by 0.5 * 44.5, about 22 pixels.
        g.fillRect (meter.withSizeKeepingCentre (2.0f, 12.0f).translated (deflection (note) * meter.getWidth() / 2, 0));
    }
}

void TunerView::paintFull (juce::Graphics& g, const TunerNote& note, const TunerReading& reading) const
{
    const int width = getWidth();
    auto row = getLocalBounds().reduced (2, 0).withHeight (26);

    const auto string = note.string > 0 ? juce::String (note.string) + utf8 (" · ") : juce::String();
    g.setColour (colourOf (note));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawFittedText (note.valid ? string + noteName (note.nearest) : utf8 ("—"),
                      row.removeFromLeft (std::min (width / 2, 100)), juce::Justification::centredLeft, 1);
    g.setFont (juce::Font (11.0f));
    g.drawFittedText (statusOf (note), row, juce::Justification::centredRight, 1);

    const float centre = (float) width * 0.5f, halfWidth = (float) width * 0.44f;
    g.setColour (juce::Colour (0xff344357));
    g.fillRect (centre - halfWidth, 38.0f, 2.0f * halfWidth, 2.0f);
    g.setColour (Palette::good);
    g.fillRect (centre - 1.0f, 30.0f, 2.0f, 18.0f);

    if (note.valid)
    {
        g.setColour (colourOf (note));
        // The marker is 8 wide, hence the 4. At a width of 200 the line runs from 12 to 188, and
        // 25 cents sharp puts the marker's centre at 100 + 44 = 144.
        g.fillRect (centre + deflection (note) * halfWidth - 4.0f, 34.0f, 8.0f, 10.0f);
    }

    g.setColour (Palette::mutedText);
    g.drawText (utf8 ("−"), 2, 27, 18, 24, juce::Justification::centred);
    g.drawText ("+", width - 20, 27, 18, 24, juce::Justification::centred);

    // Without controls, the string buttons may occupy this strip.
    if (showControls && note.valid)
        g.drawText (formatFixed (reading.frequency, 1) + utf8 (" Гц · ") + formatFixed (note.cents, 1)
                        + utf8 (" центов"),
                    2, 48, width - 4, 14, juce::Justification::centred);
}
} // namespace corvane
