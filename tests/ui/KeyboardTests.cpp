/*
 * Checks how a set of held notes is named, and that mouse and computer keys on the piano reach the
 * engine as held notes. Input goes through a real window on the virtual display, and the result is
 * read back from the engine's note meters, so the engine has to be run before a played note can
 * show up. The window tests are steps of one session: keys and the mouse button stay down from one
 * check to the next.
 */
#include "UiTest.h"
#include "support/EngineRig.h"
#include "ui/keyboard/ChordNames.h"
#include "ui/keyboard/PianoComponent.h"

namespace corvane::test
{
TEST (ChordNames, NamesNotesIntervalsAndChords)
{
    // Am7 and C6 hold the same four pitch classes, so the lowest note decides between them. Two
    // notes are named as an interval with whole octaves split off: 60 and 75 are 15 semitones
    // apart, a minor third plus one octave. Three notes with just two pitch classes are listed one
    // by one.
    const std::pair<std::vector<size_t>, const char*> cases[] = {
        { {}, "" },
        { { 0 }, "C-1" },
        { { 61 }, "C#/Db4" },
        { { 60, 67 }, "C4 - G4: чистая квинта" },
        { { 60, 72 }, "C4 - C5: октава" },
        { { 60, 75 }, "C4 - D#/Eb5: малая терция + 1 окт." },
        { { 60, 84 }, "C4 - C6: прима + 2 окт." },
        { { 48, 60, 64, 67 }, "C" },
        { { 64, 67, 72 }, "C/E" },
        { { 60, 64, 67, 69 }, "C6" },
        { { 57, 60, 64, 67 }, "Am7" },
        { { 55, 60, 62 }, "Gsus4" },
        { { 64, 68, 72 }, "Eaug" },
        { { 59, 62, 65, 69 }, "Bm7b5" },
        { { 53, 55, 59, 62 }, "G7/F" },
        { { 60, 67, 72 }, "C4 G4 C5" },
    };

    for (const auto& [notes, name] : cases)
    {
        std::array<std::uint8_t, 128> held {};

        for (const auto note : notes)
            held[note] = 100;

        EXPECT_EQ (chordName (held), utf8 (name));
    }

    EXPECT_EQ (pitchName (128, true), "");
}

namespace
{
struct PianoTest : WindowTest
{
    PianoTest()
    {
        rig.start();
        rig.run();                // The first block discards whatever was played before it.
        piano.setSize (720, 100); // White keys of 20 pixels.
    }

    /** Whether the engine comes to hold just these notes. */
    bool holds (const std::vector<int>& expected)
    {
        // The engine runs inside the polled condition, because the meters change only as blocks
        // are processed.
        return waitUntil (
            [&]
            {
                rig.run (8);
                std::vector<int> held;

                for (int note = 0; note < 128; ++note)
                    if (rig.engine.meters.notes[(size_t) note] != 0)
                        held.push_back (note);

                return held == expected;
            });
    }

    // Declared before the piano, which is built on its engine and must be destroyed first.
    EngineRig rig;
    PianoComponent piano { rig.engine };
};

struct PianoLayoutTest : PianoTest, testing::WithParamInterface<const char*>
{
};
} // namespace

TEST_F (PianoTest, TheMousePlaysLegatoAndHeldKeysAreColoured)
{
    open (piano);
    // 298 / 20 puts this on white key 14, note 60, but near its right edge, where the black key 61
    // covers the upper part. At y = 70 the same x is below the black key.
    moveMouse (piano, { 298, 30 });
    setMouseButton (true);
    EXPECT_TRUE (holds ({ 61 }));

    moveMouse (piano, { 298, 70 });
    EXPECT_TRUE (holds ({ 60 }));
    EXPECT_EQ (snapshot (piano, "piano").getPixelAt (290, 70), juce::Colour (0xffffbe7b));

    // Note 60 is now held on both sides and gets a third colour, while 64 is the partner's alone.
    piano.partnerNotes[60] = piano.partnerNotes[64] = 1;
    EXPECT_EQ (snapshot (piano, "piano").getPixelAt (290, 70), juce::Colour (0xfff9d99b));
    EXPECT_EQ (snapshot (piano, "piano").getPixelAt (330, 70), juce::Colour (0xffc4b1f8));

    // Below the 100 pixel high piano with the button still down: the note ends, yet the drag goes
    // on and sounds the last key, 96, on its return.
    moveMouse (piano, { 298, 130 });
    EXPECT_TRUE (holds ({}));

    moveMouse (piano, { 719, 30 });
    EXPECT_TRUE (holds ({ 96 }));

    setMouseButton (false);
    EXPECT_TRUE (holds ({}));
}

TEST_P (PianoLayoutTest, ComputerKeysPlayUntilReleasedOrTheFocusGoes)
{
    ASSERT_EQ (runProgram ({ "setxkbmap", { "-layout", GetParam() } }).exitCode, 0);

    // Counts the key presses that the piano leaves to its parent. The incremented count doubles as
    // the "handled" result.
    struct : juce::Component
    {
        bool keyPressed (const juce::KeyPress&) override { return ++keysLetThrough; }
        int keysLetThrough = 0;
    } window;

    window.setSize (720, 100);
    window.addAndMakeVisible (piano);
    open (window);
    piano.grabKeyboardFocus();

    // By the codes of the keys that a US layout calls A, K and semicolon.
    display.xdotool ({ "keydown", "38", "45", "47" });
    EXPECT_TRUE (holds ({ 60, 72, 76 }));

    display.xdotool ({ "keyup", "38", "47" });
    EXPECT_TRUE (holds ({ 72 }));
    EXPECT_EQ (window.keysLetThrough, 0);

    // Shifted, the 4 types a semicolon in the Russian layout.
    display.xdotool ({ "keydown", "13" });
    // Waiting for the press to come through first proves that it was handled, so the next check
    // cannot pass just because the event was still on its way. A match by typed character would
    // have added 76.
    EXPECT_TRUE (waitUntil ([&] { return window.keysLetThrough > 0; }));
    EXPECT_TRUE (holds ({ 72 }));

    // Key 45 is still physically down here, so it is the loss of focus that ends note 72.
    piano.giveAwayKeyboardFocus();
    EXPECT_TRUE (holds ({}));
}

INSTANTIATE_TEST_SUITE_P (Layouts, PianoLayoutTest, testing::Values ("us", "ru", "ru,us"));
} // namespace corvane::test
