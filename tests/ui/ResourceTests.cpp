/*
 * Checks what the program carries inside itself: embedded files, the typeface and the avatar
 * portraits, along with the window in which an avatar is picked. The typeface tests compare
 * outlines or rendered pixels instead of asking whether a glyph exists, so they see what a user
 * would see. They need a character known to be absent as a reference, because a missing glyph
 * still draws something.
 */
#include "UiTest.h"
#include "core/AvatarTable.h"
#include "ui/EmbeddedResources.h"
#include "ui/avatars/AvatarImage.h"
#include "ui/avatars/AvatarWindow.h"

#include <set>

namespace corvane::test
{
TEST (EmbeddedResources, AreFoundByTheirExactNameOnly)
{
    int size = 0;
    // The lookup name is the file name with a leading underscore and the dot replaced. Equal
    // pointers show that both ways lead to the same embedded bytes.
    EXPECT_EQ (findEmbeddedResource ("_03_Kalvor_png", size), findEmbeddedFile ("03_Kalvor.png").data());
    EXPECT_GT (size, 0);

    // "oH" has the hash of "ng".
    for (const char* name : { "_03_Kalvor_poH", "03_Kalvor.png", "", static_cast<const char*> (nullptr) })
    {
        // Starts from a value other than 0, so that the check proves that a failed lookup resets
        // the size.
        size = 1;
        EXPECT_EQ (findEmbeddedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST_F (UiTest, TheTypefaceHasEveryCharacterThatTheSourcesUse)
{
    // Read from the source tree when the test runs, so a new symbol in any source is covered
    // without a change here. ASCII is left out.
    std::set<juce::juce_wchar> characters;
    const auto sources = juce::File (CORVANE_SOURCE_DIR).getChildFile ("src");

    for (const auto& file : sources.findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
    {
        const auto text = file.loadFileAsString();

        for (auto next = text.getCharPointer(); ! next.isEmpty(); ++next)
            if (*next > 127)
                characters.insert (*next);
    }

    // Without this, a wrong directory would give an empty set and the loops below would pass
    // without checking anything.
    ASSERT_TRUE (characters.contains (U'↗'));

    for (const auto style : { juce::Font::plain, juce::Font::bold })
    {
        const auto typeface = juce::Font (14.0f, style).getTypefacePtr();
        EXPECT_EQ (typeface->getStyle(), style == juce::Font::bold ? "Condensed Bold" : "Condensed");

        const auto outlineOf = [&] (juce::juce_wchar character)
        {
            juce::Path outline;
            typeface->getOutlineForGlyph ((int) character, outline);
            return outline;
        };

        // A character that this typeface lacks yields the outline drawn for all missing ones. Any
        // character of ours with the same outline would be missing too.
        const auto missingGlyph = outlineOf (U'漢');

        for (const auto character : characters)
            EXPECT_NE (outlineOf (character), missingGlyph) << juce::String::charToString (character);
    }
}

namespace
{
/** White text, centred in a small picture. */
juce::Image drawText (const char* text, const juce::Font& font)
{
    // Cleared to transparent, so that two pictures differ only if their text was drawn
    // differently.
    juce::Image image (juce::Image::ARGB, 240, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (utf8 (text), image.getBounds(), juce::Justification::centred);
    return image;
}

std::string pixels (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // A copy by length, as the pixel bytes contain zeros. Strings compare by content, where two
    // images would compare by identity.
    return std::string (reinterpret_cast<const char*> (data.data), size_t (data.lineStride * data.height));
}
} // namespace

// People put emoji into their names. They must not arrive as boxes on the other side.
TEST_F (UiTest, ACharacterThatTheTypefaceLacksComesFromTheSystemsPictographs)
{
    const auto draw = [] (const char* text) { return drawText (text, juce::Font (24.0f)); };

    // No typeface has this one, which is no character.
    constexpr auto missing = "\xf4\x8f\xbf\xbf";

    // Differing from the missing glyph is not enough, since a blank would do so too. Hence the
    // comparison with an empty text, and then one with the emoji amid ordinary letters.
    EXPECT_NE (pixels (draw ("🎸")), pixels (draw (missing)));
    EXPECT_NE (pixels (draw ("🎸")), pixels (draw ("")));
    EXPECT_NE (pixels (draw ("Петя 🎸")), pixels (draw ((std::string ("Петя ") + missing).c_str())));
}

// Borrowing glyphs must not move or reshape a single pixel of the text that needs none.
TEST_F (UiTest, TextThatOurTypefaceHasLooksAsIfItHadNoFallback)
{
    const auto bytes = findEmbeddedFile ("DejaVuSansCondensed.ttf");
    // Made directly from the embedded bytes, this font bypasses the program's own typeface lookup
    // and so serves as the reference without a fallback.
    const juce::Font alone (juce::Typeface::createSystemTypefaceFor (bytes.data(), bytes.size()));

    for (const auto* text : { "RTT 0 ms · AVAST", "Петя Иванов", "Обработка ▸ ●", "Tw 12,5 dB" })
        for (const auto height : { 11.0f, 13.0f, 24.0f })
            EXPECT_EQ (pixels (drawText (text, juce::Font (height))),
                       pixels (drawText (text, alone.withHeight (height))))
                << text << " at " << height;
}

TEST_F (UiTest, EveryAvatarHasAPortraitThatIsDecodedOnce)
{
    // The first row of the table is skipped, as it is not expected to have a portrait.
    for (const auto& row : std::span (AvatarTable).subspan (1))
    {
        EXPECT_EQ (avatarImage (row.id).getBounds(), juce::Rectangle (512, 640)) << row.id;
        // JUCE images are equal when they share their pixel data, so this holds only if the second
        // call returns the image already decoded.
        EXPECT_TRUE (avatarImage (row.id) == avatarImage (row.id));
    }

    EXPECT_TRUE (avatarImage ("").isNull() && avatarImage ("Tessel").isNull());
    EXPECT_TRUE (loadEmbeddedImage (programIconFileName).isValid());
}

TEST_F (WindowTest, TheAvatarPickerReportsOnePickAndHides)
{
    juce::StringArray picks;
    AvatarWindow window (look, [&] (const juce::String& id) { picks.add (id); });

    window.setSelected ("sorvik");
    window.present();
    EXPECT_TRUE (control (window, "Сорвик").getToggleState());
    snapshot (window, "avatars");

    click (control (window, "Грелин"));
    EXPECT_FALSE (window.isVisible());

    window.present();
    click (control (window, "Без аватара"));
    // Exactly these two: preselecting an avatar above was not reported as a pick, and choosing no
    // avatar reports an empty id.
    EXPECT_EQ (picks, juce::StringArray ("grelin", ""));

    window.setSelected ("");
    EXPECT_FALSE (control (window, "Грелин").getToggleState());
}
} // namespace corvane::test
