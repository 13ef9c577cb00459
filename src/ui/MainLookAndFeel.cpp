#include "ui/MainLookAndFeel.h"

#include "ui/EmbeddedResources.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{
/** For the controls that have no colours of their own below, such as alerts and text selections. */
juce::LookAndFeel_V4::ColourScheme baseScheme()
{
    using namespace Palette;
    return { background, control, panel, border, text, highlight, text, controlOn, text };
}

juce::Typeface::Ptr loadTypeface (std::string_view fileName)
{
    const auto bytes = findEmbeddedFile (fileName);
    return juce::Typeface::createSystemTypefaceFor (bytes.data(), bytes.size());
}

void makeDefault (juce::LookAndFeel* lookAndFeel)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    juce::Typeface::clearTypefaceCache();
}
} // namespace

MainLookAndFeel::MainLookAndFeel()
    : LookAndFeel_V4 (baseScheme()),
      regular (loadTypeface ("DejaVuSansCondensed.ttf")),
      bold (loadTypeface ("DejaVuSansCondensed-Bold.ttf")),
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
    if (&getDefaultLookAndFeel() == this)
        makeDefault (previousDefault);
}

juce::Typeface::Ptr MainLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return LookAndFeel_V4::getTypefaceForFont (font);

    return font.isBold() ? bold : regular;
}
} // namespace corvane
