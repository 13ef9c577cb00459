#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace corvane
{
/** One typeface made of two: each character comes from the main face when it has a glyph for it, else from the
    fallback, else it is the main face's box for a missing glyph. Sizes and line metrics are the main face's.

    JUCE draws the box of the face that it was given rather than look elsewhere, so that names with pictographs,
    which people like to put into them, would show as boxes. */
class FallbackTypeface final : public juce::Typeface
{
public:
    /** Neither may be null. */
    FallbackTypeface (juce::Typeface::Ptr main, juce::Typeface::Ptr fallback);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String&) override;
    void getGlyphPositions (const juce::String&, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyph, juce::Path&) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform&, float fontHeight) override;
    bool isHinted() const override;

private:
    enum class Source : std::uint8_t
    {
        unknown,
        main,
        fallback
    };

    Source sourceOf (juce::juce_wchar);
    bool needsFallback (const juce::String&);
    /** Lays out text that needs the fallback, in runs of one face each. */
    void layOutRuns (const juce::String&, juce::Array<int>& glyphs, juce::Array<float>& xOffsets);

    const juce::Typeface::Ptr main, fallback;
    const juce::Path mainMissing, fallbackMissing;

    /** Text is laid out far more often than a new character turns up, so the sources of the characters that most
        text is made of are read without a lock. */
    static constexpr juce::juce_wchar commonCharacters = 0x10000;
    std::array<std::atomic<Source>, commonCharacters> commonSources {};

    /** Finding a source, and the sources of the other characters. */
    std::mutex sourcesLock;
    std::unordered_map<juce::juce_wchar, Source> otherSources;
};
} // namespace corvane
