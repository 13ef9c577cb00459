/*
 * Gives the program's windows their colours and typefaces and makes itself JUCE's default
 * look-and-feel until it is destroyed. Fonts with the default sans-serif name then resolve to the
 * two embedded typefaces, backed by the pictographs when those are installed. Captions and plain
 * labels are shrunk or shortened if need be, then offered to drawWrapped, which breaks them
 * between words; what it refuses goes to JUCE's own drawing. drawWrapped reads the font from the
 * Graphics, so font and colour have to be set before it is called.
 */
#include "ui/MainLookAndFeel.h"

#include "core/Text.h"
#include "ui/EmbeddedResources.h"
#include "ui/FallbackTypeface.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{
/** For the controls that have no colours of their own below, such as alerts and text selections. */
juce::LookAndFeel_V4::ColourScheme baseScheme()
{
    using namespace Palette;
    // The order is fixed by JUCE: window, widget and menu backgrounds, outline, default text,
    // default fill, highlighted text, highlighted fill, menu text. A swap still compiles.
    return { background, control, panel, border, text, highlight, text, controlOn, text };
}

/** The system's typeface for emoji and other pictographs, in one colour, or null when it is not installed. */
juce::Typeface::Ptr loadPictographs()
{
    constexpr auto family = "Symbola";

    // Checked first because the system may answer a request for a missing family with some other
    // typeface, which would then pass for the pictographs.
    if (! juce::Font::findAllTypefaceNames().contains (family))
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (juce::Font (family, "Regular", 10.0f));
}

juce::Typeface::Ptr loadTypeface (std::string_view fileName, juce::Typeface::Ptr pictographs)
{
    const auto bytes = findEmbeddedFile (fileName);
    auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.data(), bytes.size());

    if (pictographs == nullptr)
        return typeface;

    return new FallbackTypeface (typeface, pictographs);
}

/** False, with nothing drawn, unless the text needs several lines and fits on them. */
bool drawWrapped (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  juce::Justification justification)
{
    const auto font = g.getCurrentFont();
    const auto box = area.toFloat();

    if (box.getHeight() < 2.0f * font.getHeight())
        return false;

    juce::GlyphArrangement glyphs;
    // Laid out with the first baseline at 0, so the bounds start at a negative y. The vertical
    // justification has to wait until the height is known.
    glyphs.addJustifiedText (font, text, box.getX(), 0.0f, box.getWidth(), justification.getOnlyHorizontalFlags());
    const auto used = glyphs.getBoundingBox (0, -1, false);

    // Less than one and a half line heights means that the text stayed on one line. At a font
    // height of 15 and a box 40 high, 15 is refused for that reason, 30 is drawn and 45 is refused
    // as too tall.
    if (used.getHeight() < 1.5f * font.getHeight() || used.getHeight() > box.getHeight() + 0.5f)
        return false;

    const auto top = justification.appliedToRectangle (used, box).getY();
    glyphs.draw (g, juce::AffineTransform::translation (0.0f, std::round (top - used.getY())));
    return true;
}

/** Leaves out the words for which the area has no more lines. JUCE would break the text in the middle of one. */
juce::String shortenToFit (juce::String text, const juce::Font& font, juce::Rectangle<int> area)
{
    auto shown = text;

    // Each pass drops the last word and measures the rest with its ellipsis: "one two three"
    // becomes "one two…", then "one…". The ellipsis goes only into `shown`, so it does not pile
    // up. A single word is returned even if it does not fit.
    while (text.containsChar (' ') && wrappedTextHeight (font, shown, area.getWidth()) > area.getHeight())
    {
        text = text.upToLastOccurrenceOf (" ", false, false);
        shown = text + utf8 ("…");
    }

    return shown;
}

void drawButtonCaption (juce::Graphics& g, const juce::Button& button, int colourId, juce::Font font,
                        juce::Rectangle<int> area, juce::Justification justification)
{
    constexpr float minFontHeight = 12.0f;

    // Also keeps a zero width out of the division below.
    if (area.getWidth() < minFontHeight / 2.0f)
        return;

    const auto text = button.getButtonText();
    const auto excess = font.getStringWidthFloat (text) / float (area.getWidth());

    // A caption 150 wide in an area of 100 has an excess of 1.5, so a font of 20 shrinks to 13. An
    // excess of 2 would give 10, which is held at 12.
    if (excess > 1.0f && font.getHeight() > minFontHeight)
        font.setHeight (std::max (minFontHeight, std::floor (font.getHeight() / excess)));

    g.setFont (font);
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    if (! text.containsChar (' ') || ! drawWrapped (g, text, area, justification))
        g.drawFittedText (text, area, justification, 1);
}

void makeDefault (juce::LookAndFeel* lookAndFeel)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    // Typefaces cached under the former default would otherwise go on being used for the same
    // fonts.
    juce::Typeface::clearTypefaceCache();
}
} // namespace

// Uses the same layout call as drawWrapped, so both break lines at the same places. The rounding
// matches the half unit tolerated there: in a box of 30, a height of 30.4 passes both.
int wrappedTextHeight (const juce::Font& font, const juce::String& text, int width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, 0.0f, 0.0f, float (width), juce::Justification::left);
    return juce::roundToInt (glyphs.getBoundingBox (0, -1, false).getHeight());
}

// `pictographs` has to be declared before the two typefaces that are made from it. The previous
// default is noted before this object replaces it.
MainLookAndFeel::MainLookAndFeel()
    : LookAndFeel_V4 (baseScheme()),
      pictographs (loadPictographs()),
      regular (loadTypeface ("DejaVuSansCondensed.ttf", pictographs)),
      bold (loadTypeface ("DejaVuSansCondensed-Bold.ttf", pictographs)),
      previousDefault (&getDefaultLookAndFeel())
{
    const std::pair<int, juce::Colour> colourTable[] {
        { juce::ResizableWindow::backgroundColourId, Palette::background },
        { juce::ComboBox::backgroundColourId, Palette::control },
        { juce::ComboBox::textColourId, Palette::text },
        { juce::ComboBox::outlineColourId, Palette::border },
        { juce::PopupMenu::backgroundColourId, Palette::panel },
        { juce::PopupMenu::highlightedBackgroundColourId, Palette::controlOn },
        { juce::Label::textColourId, Palette::text },
        { juce::TextButton::buttonColourId, Palette::control },
        { juce::TextButton::buttonOnColourId, Palette::controlOn },
        { juce::TextButton::textColourOffId, Palette::text },
        { juce::Slider::thumbColourId, Palette::highlight },
        { juce::Slider::trackColourId, Palette::highlight },
        { juce::Slider::backgroundColourId, Palette::border },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxTextColourId, Palette::text },
        { juce::ToggleButton::textColourId, Palette::text },
        { juce::ToggleButton::tickColourId, Palette::highlight },
        { juce::ScrollBar::thumbColourId, Palette::border.brighter (0.3f) },
        { juce::ProgressBar::foregroundColourId, Palette::highlight },
        { juce::TooltipWindow::backgroundColourId, Palette::control },
        { juce::TooltipWindow::outlineColourId, Palette::border },
    };

    for (const auto& [id, colour] : colourTable)
        setColour (id, colour);

    makeDefault (this);
}

MainLookAndFeel::~MainLookAndFeel()
{
    // A look-and-feel that has become the default since then stays. If the previous one is gone,
    // the weak reference yields null and JUCE returns to its built-in look.
    if (&getDefaultLookAndFeel() == this)
        makeDefault (previousDefault);
}

juce::Typeface::Ptr MainLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // A font that names a typeface of its own is left to JUCE. Bold alone decides between the two
    // embedded ones, so italics get no typeface of their own.
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return LookAndFeel_V4::getTypefaceForFont (font);

    return font.isBold() ? bold : regular;
}

void MainLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    drawButtonCaption (g, button, colourId, getTextButtonFont (button, button.getHeight()),
                       button.getLocalBounds().reduced (4, 1), juce::Justification::centred);
}

void MainLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto height = float (button.getHeight());
    // At a height of 16 the font is 12 and the box 13.2, so the box ends at 17.2 and the caption
    // starts at 13 + 9 = 22.
    const auto fontHeight = std::min (15.0f, height * 0.75f), tickSize = fontHeight * 1.1f;

    drawTickBox (g, button, 4.0f, (height - tickSize) / 2.0f, tickSize, tickSize, button.getToggleState(),
                 button.isEnabled(), highlighted, down);
    drawButtonCaption (g, button, juce::ToggleButton::textColourId, fontHeight,
                       button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickSize) + 9),
                       juce::Justification::centredLeft);
}

void MainLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const bool isPlainText = ! label.isBeingEdited()
                             && label.findColour (juce::Label::backgroundColourId).isTransparent()
                             && label.findColour (juce::Label::outlineColourId).isTransparent();
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.setFont (getLabelFont (label));
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));

    const bool hasSeveralLines = float (area.getHeight()) >= 2.0f * g.getCurrentFont().getHeight();
    // Words are dropped only if the label rules out squeezing with a minimum scale of 1 or more.
    // The result is for drawWrapped alone: JUCE's version takes the text from the label again.
    const auto text = hasSeveralLines && label.getMinimumHorizontalScale() >= 1.0f
                          ? shortenToFit (label.getText(), g.getCurrentFont(), area)
                          : label.getText();

    if (! isPlainText || ! drawWrapped (g, text, area, label.getJustificationType()))
        LookAndFeel_V4::drawLabel (g, label);
}

void MainLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                    juce::TextLayout& text)
{
    // As wide as the room that the alert sets aside for an icon.
    constexpr float iconColumnWidth = 80.0f, iconSize = 40.0f, textTop = 30.0f;

    g.fillAll (Palette::panel);
    g.setColour (Palette::border);
    g.drawRect (alert.getLocalBounds());

    auto area = alert.getLocalBounds().toFloat().withTrimmedTop (textTop);

    if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
    {
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;
        // Taking the column off `area` makes the text start beside it. The circle is centred in
        // the column, from x 20 to 60 and y 30 to 70.
        const auto icon =
            area.removeFromLeft (iconColumnWidth).withHeight (iconSize).withSizeKeepingCentre (iconSize, iconSize);

        g.setColour (warning ? Palette::warning : Palette::accent);
        g.fillEllipse (icon);
        g.setColour (Palette::background);
        g.setFont (juce::Font (26.0f, juce::Font::bold));
        g.drawText (warning ? "!" : (type == juce::MessageBoxIconType::InfoIcon ? "i" : "?"), icon,
                    juce::Justification::centred);
    }

    text.draw (g, area);
}
} // namespace corvane
