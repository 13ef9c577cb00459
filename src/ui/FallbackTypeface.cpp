/*
 * Joins two typefaces into one by choosing a face for each character and remembering the choice.
 * Text that the main face can draw is passed to it whole. Other text is cut into runs of one face,
 * whose glyphs are placed one after another, the fallback's with their numbers shifted up. When a
 * glyph is drawn later, its number alone tells which face it belongs to.
 */
#include "ui/FallbackTypeface.h"

namespace corvane
{
namespace
{
// A face's glyph numbers are below this; the fallback's are moved above it.
constexpr int fallbackGlyphs = 1 << 28;

/** No face has a glyph for this, which is no character, so each gives its box for a missing glyph. */
constexpr juce::juce_wchar noCharacter = 0x10ffff;

// The outline of the character's first glyph, or an empty path if the face returns no glyphs.
juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar character)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    juce::Path outline;

    if (! glyphs.isEmpty())
        face.getOutlineForGlyph (glyphs.getFirst(), outline);

    return outline;
}

/** Appends the glyphs of a run of text from one face, after what is already there. */
void appendRun (juce::Typeface& face, const juce::String& run, int glyphOffset, juce::Array<int>& glyphs,
                juce::Array<float>& xOffsets)
{
    juce::Array<int> runGlyphs;
    juce::Array<float> runOffsets;
    face.getGlyphPositions (run, runGlyphs, runOffsets);

    // Where the previous run ended. layOutRuns puts a 0 into the array first, so there is a last
    // entry even for the first run.
    const auto start = xOffsets.getLast();

    for (int i = 0; i < runGlyphs.size(); ++i)
    {
        glyphs.add (runGlyphs[i] + glyphOffset);
        // Offsets number one more than glyphs, and entry i + 1 is the right edge of glyph i. The
        // run's own leading 0 is skipped: after a run ending at 30, offsets 0, 8, 17 add 38 and
        // 47.
        xOffsets.add (start + runOffsets[i + 1]);
    }
}
} // namespace

// The base class is initialised first, so it reads mainFace before the pointer is moved away. The
// two missing-glyph outlines need both faces, which therefore must stay declared ahead of them.
FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr mainFace, juce::Typeface::Ptr fallbackFace)
    : Typeface (mainFace->getName(), mainFace->getStyle()),
      main (std::move (mainFace)),
      fallback (std::move (fallbackFace)),
      mainMissing (outlineOf (*main, noCharacter)),
      fallbackMissing (outlineOf (*fallback, noCharacter))
{
}

float FallbackTypeface::getAscent() const
{
    return main->getAscent();
}

float FallbackTypeface::getDescent() const
{
    return main->getDescent();
}

float FallbackTypeface::getHeightToPointsFactor() const
{
    return main->getHeightToPointsFactor();
}

bool FallbackTypeface::isHinted() const
{
    return main->isHinted();
}

FallbackTypeface::Source FallbackTypeface::sourceOf (juce::juce_wchar character)
{
    // Characters below 0x10000 have a slot in the table, such as 65 for 'A'; U+1F600 lies above
    // and goes to the map.
    auto* common = character < commonCharacters ? &commonSources[static_cast<std::size_t> (character)] : nullptr;

    if (common != nullptr)
        if (const auto known = common->load (std::memory_order_acquire); known != Source::unknown)
            return known;

    // Held while the faces are asked as well. Two threads may both find a slot unknown; the second
    // then works out the same answer again, which does no harm.
    const std::scoped_lock lock (sourcesLock);

    if (common == nullptr)
        if (const auto known = otherSources.find (character); known != otherSources.end())
            return known->second;

    // A face lacks a character when it draws the same outline as for noCharacter. If both lack it,
    // the main face keeps it and shows its own box.
    const bool fromFallback =
        outlineOf (*main, character) == mainMissing && outlineOf (*fallback, character) != fallbackMissing;
    const auto source = fromFallback ? Source::fallback : Source::main;

    if (common != nullptr)
        common->store (source, std::memory_order_release);
    else
        otherSources[character] = source;

    return source;
}

bool FallbackTypeface::needsFallback (const juce::String& text)
{
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        if (sourceOf (t.getAndAdvance()) == Source::fallback)
            return true;

    return false;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                          juce::Array<float>& xOffsets)
{
    // Most text is the main face's alone, and then laid out by it alone.
    if (! needsFallback (text))
        return main->getGlyphPositions (text, glyphs, xOffsets);

    layOutRuns (text, glyphs, xOffsets);
}

void FallbackTypeface::layOutRuns (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // The left edge of the first glyph, and the starting point for the first appendRun.
    xOffsets.add (0.0f);

    // Runs keep the main face's kerning between its own characters.
    auto runSource = Source::main;
    // Text that opens with a fallback character first closes an empty main run, which adds no
    // glyphs.
    auto runStart = text.getCharPointer();

    const auto endRun = [&] (juce::CharPointer_UTF8 runEnd)
    {
        const bool fromMain = runSource == Source::main;
        appendRun (fromMain ? *main : *fallback, juce::String (runStart, runEnd), fromMain ? 0 : fallbackGlyphs, glyphs,
                   xOffsets);
    };

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        // Kept before getAndAdvance moves on, so that a character from the other face begins the
        // new run instead of ending the old one.
        const auto here = t;

        if (const auto source = sourceOf (t.getAndAdvance()); source != runSource)
        {
            endRun (here);
            runStart = here;
            runSource = source;
        }
    }

    // The loop closes a run only when the face changes, so the last one is still open here.
    endRun (text.getCharPointer().findTerminatingNull());
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    if (! needsFallback (text))
        return main->getStringWidth (text);

    juce::Array<int> glyphs;
    juce::Array<float> xOffsets;
    layOutRuns (text, glyphs, xOffsets);
    // The last offset is the right edge of the last glyph, hence the width of the whole text.
    return xOffsets.getLast();
}

bool FallbackTypeface::getOutlineForGlyph (int glyph, juce::Path& path)
{
    // Undoes the shift from layOutRuns: the fallback's glyph 5 is known outside as 268435461 and
    // becomes 5 again.
    return glyph >= fallbackGlyphs ? fallback->getOutlineForGlyph (glyph - fallbackGlyphs, path)
                                   : main->getOutlineForGlyph (glyph, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform,
                                                         float fontHeight)
{
    return glyph >= fallbackGlyphs ? fallback->getEdgeTableForGlyph (glyph - fallbackGlyphs, transform, fontHeight)
                                   : main->getEdgeTableForGlyph (glyph, transform, fontHeight);
}
} // namespace corvane
