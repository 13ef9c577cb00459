#include "core/Text.h"
#include "ui/EmbeddedResources.h"
#include "ui/MainLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace corvane
{
namespace
{
/** Texts such as the main window draws many times a second, none of them with a character from elsewhere. */
const juce::StringArray& everydayTexts()
{
    static const juce::StringArray texts { utf8 ("Подключено: 1 · Direct · RTT 0 ms"),
                                           utf8 ("Встреча открыта. Ожидание участника…"),
                                           utf8 ("48.0 кГц · 128"),
                                           utf8 ("Усиление микрофона"),
                                           "-12.0 dB",
                                           utf8 ("Запустил: Петя Иванов") };
    return texts;
}

juce::Typeface::Ptr ownFace()
{
    const auto bytes = findEmbeddedFile ("DejaVuSansCondensed.ttf");
    return juce::Typeface::createSystemTypefaceFor (bytes.data(), bytes.size());
}

void drawTexts (benchmark::State& state, const juce::Font& font)
{
    juce::Image image (juce::Image::ARGB, 400, 24, true);
    juce::Graphics g (image);
    g.setFont (font);
    g.setColour (juce::Colours::white);

    for (auto _ : state)
        for (const auto& text : everydayTexts())
            g.drawFittedText (text, image.getBounds(), juce::Justification::centredLeft, 1, 0.75f);

    state.SetItemsProcessed (state.iterations() * everydayTexts().size());
}

/** Where the characters go, which is all that the fallback has a part in. */
void layOutTexts (benchmark::State& state, const juce::Font& font)
{
    for (auto _ : state)
        for (const auto& text : everydayTexts())
        {
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (font, text, 0.0f, 0.0f, 400.0f, 24.0f, juce::Justification::centredLeft, 1, 0.75f);
            benchmark::DoNotOptimize (glyphs.getNumGlyphs());
        }

    state.SetItemsProcessed (state.iterations() * everydayTexts().size());
}

// Each pair differs by what the fallback costs text that needs none of it.
void drawnInOwnTypefaceAlone (benchmark::State& state)
{
    drawTexts (state, juce::Font (ownFace()).withHeight (12.0f));
}

void drawnInOwnTypefaceWithItsFallback (benchmark::State& state)
{
    const MainLookAndFeel look;
    drawTexts (state, juce::Font (12.0f));
}

void laidOutInOwnTypefaceAlone (benchmark::State& state)
{
    layOutTexts (state, juce::Font (ownFace()).withHeight (12.0f));
}

void laidOutInOwnTypefaceWithItsFallback (benchmark::State& state)
{
    const MainLookAndFeel look;
    layOutTexts (state, juce::Font (12.0f));
}

BENCHMARK (drawnInOwnTypefaceAlone);
BENCHMARK (drawnInOwnTypefaceWithItsFallback);
BENCHMARK (laidOutInOwnTypefaceAlone);
BENCHMARK (laidOutInOwnTypefaceWithItsFallback);
} // namespace
} // namespace corvane
