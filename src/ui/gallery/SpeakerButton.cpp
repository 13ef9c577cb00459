/*
 * Draws a mute button whose look follows the flag set by setMuted. The click handling is left to
 * the owner, and a click by itself does not change the flag.
 */
#include "ui/gallery/SpeakerButton.h"

#include "core/Text.h"
#include "ui/Palette.h"

namespace corvane
{
SpeakerButton::SpeakerButton()
{
    setTooltip (utf8 ("Заглушить только для себя. Видео и MIDI остаются видны."));
}

void SpeakerButton::setMuted (bool isMuted)
{
    muted = isMuted;
    setButtonText (utf8 (muted ? "Слушать" : "Не слышать"));
    setTooltip (utf8 (muted ? "Звук выключен только для вас. Нажмите, чтобы снова слышать участника."
                            : "Не слышать этого участника только в своих наушниках. Видео и MIDI остаются видны."));
}

void SpeakerButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    constexpr float corner = 5.0f;
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (muted ? juce::Colour (0xff482a30) : (over || down ? Palette::border : juce::Colour (0xdd141c28)));
    g.fillRoundedRectangle (bounds, corner);

    // This colour serves both the icon and the text, so a disabled button fades them together.
    g.setColour ((muted ? juce::Colour (0xffff817c) : Palette::text).withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f));
    paintIcon (g);

    // The text starts at 32, clear of the icon, which ends near 27. A button of 60 pixels or less
    // shows the icon alone.
    if (getWidth() > 60)
    {
        g.setFont (12.0f);
        g.drawText (getButtonText(), 32, 0, getWidth() - 34, getHeight(), juce::Justification::centredLeft);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (Palette::accent);
        g.drawRoundedRectangle (bounds.reduced (1.0f), corner, 1.5f);
    }
}

void SpeakerButton::paintIcon (juce::Graphics& g) const
{
    // The shapes are drawn around y = 0 and moved to the middle of the button when painted. Being
    // static, they are parsed once and shared by all buttons.
    static const auto speaker = juce::Drawable::parseSVGPath ("M6 -3 L10 -3 L15 -7 L15 7 L10 3 L6 3 Z");
    static const auto cross = juce::Drawable::parseSVGPath ("M19 -4 L26 4 M19 4 L26 -4");
    static const auto wave = juce::Drawable::parseSVGPath ("M19 -5 L22 -2 L22 2 L19 5");

    const auto toMiddle = juce::AffineTransform::translation (0.0f, (float) getHeight() / 2);
    g.fillPath (speaker, toMiddle);
    g.strokePath (muted ? cross : wave, juce::PathStrokeType (1.5f), toMiddle);
}
} // namespace corvane
