/*
 * Draws the parts of the main window that are painted by hand: the background and header, then for
 * each panel the level meters, label backings, beat dots and captions. Painting only reads state.
 * The rectangles it draws into are stored beforehand by the placing methods in Panels.cpp, so a
 * panel has to be placed before it is painted. Meter levels, beat and metre come from the audio
 * engine's values at the moment of painting.
 */
#include "main/MainComponent.h"

#include "core/BuildInfo.h"
#include "core/Text.h"
#include "main/LevelMeter.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{
const juce::Colour headerBand { 0xff22252d };

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
               juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

void paintLabelBacking (juce::Graphics& g, const juce::Label& label)
{
    // The backing is painted separately from the label, so a hidden label would otherwise leave an
    // empty tinted box behind.
    if (! label.isVisible())
        return;

    g.setColour (label.findColour (juce::Label::textColourId).withAlpha (0.07f));
    g.fillRoundedRectangle (label.getBounds().toFloat(), 4.0f);
}
} // namespace

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    if (const auto mode = layoutMode(); mode.isStudio)
    {
        const int height = mode.isCompactStudioActive ? 48 : 82;
        g.setColour (headerBand);
        g.fillRect (0, 0, getWidth(), height);
        g.setColour (Palette::border);
        // The border covers the band's own last pixel row, for example y = 47 in the 48-pixel
        // header, so the header grows no taller.
        g.fillRect (0, height - 1, getWidth(), 1);
        drawText (g, "Corvane", { 12, 4, 91, 36 }, { 20.0f, juce::Font::bold }, Palette::highlight);
        return;
    }

    const auto subtitle =
        meetingSnapshot.live
            ? utf8 ("Во встрече · ") + juce::String (meetingSnapshot.peerCount + 1) + utf8 (" участников")
            : juce::String (build::version) + " " + build::channel + utf8 (" · Локальная студия");

    drawText (g, "Corvane", { 16, 6, 116, 32 }, { 24.0f, juce::Font::bold }, Palette::accent);
    // The text starts at x = 138, and subtracting 150 leaves 12 pixels before the leave button: a
    // button at x = 600 gives a width of 450, ending at 588.
    drawText (g, subtitle, { 138, 10, std::max (70, meeting.leaveButton.getX() - 150), 26 }, 12.0f,
              Palette::secondaryText);
}

void MainComponent::paintPanel (WorkspacePanel panel, juce::Graphics& g)
{
    if (const auto stage = stripStage (panel))
    {
        paintLevelMeter (g, meterBounds[*stage], meterStates[*stage]);
        paintLabelBacking (g, mixer.stripInfoLabels[*stage]);
        paintLabelBacking (g, mixer.stripDetailLabels[*stage]);
    }
    else if (panel == WorkspacePanel::metronome)
    {
        paintMetronomePanel (g);
    }
    else if (panel == WorkspacePanel::keyboard && ! layoutMode().isCompactStudioActive)
    {
        drawText (g, utf8 ("Мои ноты — янтарные · партнёр — фиолетовые · совпадение — золотое"),
                  panelBounds[panel].reduced (6, 0).removeFromBottom (keyColoursHeight), 11.0f, Palette::secondaryText);
    }
}

void MainComponent::paintMetronomePanel (juce::Graphics& g)
{
    constexpr float dotSize = 12.0f, maxSpacing = 22.0f;

    // An empty dots rectangle means the layout has no room for them, and zero beats then skips the
    // loop.
    const int beats = beatDotsBounds.isEmpty() ? 0 : audioEngine.controls.numerator.load();
    const bool clicking = audioEngine.started() && audioEngine.meters.clickPlaying;
    const auto area = beatDotsBounds.toFloat();

    for (int beat = 0; beat < beats; ++beat)
    {
        // Dots sit at most 22 pixels apart and move closer when the area is narrow: four beats in
        // 120 pixels use 22, eight beats use 120 / 8 = 15.
        const auto x = area.getX() + float (beat) * std::min (area.getWidth() / float (beats), maxSpacing);
        g.setColour (clicking && audioEngine.meters.beat == beat ? Palette::highlight : Palette::border);
        g.fillEllipse (x, area.getCentreY() - dotSize / 2.0f, dotSize, dotSize);
    }

    drawText (g, utf8 (clickCaptionBounds.getWidth() >= 96 ? "Личный щелчок" : "Лично"), clickCaptionBounds, 11.0f,
              Palette::mutedText);
}

} // namespace corvane
