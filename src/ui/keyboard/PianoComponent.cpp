/*
 * Draws the keys and turns mouse and computer key input into note starts and ends on the engine.
 * Both inputs pass through setters that remember what is held and call the engine only on a
 * change. keyBounds is the one source of key geometry, for painting and for finding the key under
 * the mouse. Losing the focus or destroying the component ends what these inputs hold.
 */
#include "ui/keyboard/PianoComponent.h"

#include "audio/AudioEngine.h"
#include "core/Text.h"
#include "platform/KeyCodes.h"
#include "ui/Palette.h"
#include "ui/keyboard/ChordNames.h"

#include <string_view>

namespace corvane
{
namespace
{
// Both ends are a C, so the 61 notes hold five octaves of 7 white keys and one more, 36 in all.
// The white key count has to match the range.
constexpr int lowestNote = 36, highestNote = 96, numWhiteKeys = 36;
// With 17 computer keys this reaches note 76.
constexpr int firstComputerKeyNote = 60;
constexpr float blackKeyScale = 0.62f;

/** What the same keys type under each layout, lowest note first. */
constexpr std::u32string_view latinKeys = U"awsedftgyhujkolp;", russianKeys = U"фцыуваепнрголщдзж";

constexpr bool isBlack (int note)
{
    // The pattern starts at C, as does note 0.
    return std::string_view ("wbwbwwbwbwbw")[(std::size_t) (note % 12)] == 'b';
}

int whiteKeysBelow (int note)
{
    int count = 0;

    for (int below = lowestNote; below < note; ++below)
        count += isBlack (below) ? 0 : 1;

    return count;
}

juce::Colour keyColour (int note, bool own, bool partner)
{
    if (partner)
        return juce::Colour (own ? 0xfff9d99b : 0xffc4b1f8);

    return own ? Palette::highlight : juce::Colour (isBlack (note) ? 0xff242530 : 0xfff6f2e9);
}

bool types (const juce::KeyPress& key, char32_t character)
{
    // Without a UTF-8 locale a Cyrillic key comes with its code but no text.
    return key.getTextCharacter() != 0 ? key.getTextCharacter() == (juce::juce_wchar) character
                                       : key == juce::KeyPress (platform::keyCodeOfCharacter (character));
}
} // namespace

PianoComponent::PianoComponent (AudioEngine& audioEngine) : engine (audioEngine)
{
    setTitle (utf8 ("MIDI-клавиатура"));
    setWantsKeyboardFocus (true);
}

PianoComponent::~PianoComponent()
{
    releaseAllNotes();
}

void PianoComponent::releaseAllNotes()
{
    setMouseNote (-1);
    setComputerKeys (std::array<bool, numComputerKeys> {});
}

bool PianoComponent::setComputerKeys (std::span<const bool, numComputerKeys> states)
{
    bool changed = false;

    for (std::size_t key = 0; key < numComputerKeys; ++key)
    {
        // The exchange stores the new state and returns the old one, so a key that stays down does
        // not start its note again.
        if (std::exchange (keyDown[key], states[key]) != states[key])
        {
            engine.playNote (firstComputerKeyNote + (int) key, states[key]);
            changed = true;
        }
    }

    return changed;
}

void PianoComponent::setMouseNote (int note)
{
    // Dragging within one key changes nothing. On a move to another key the old note ends before
    // the new one starts, and -1 stands for no note.
    if (note == mouseNote)
        return;

    if (mouseNote >= 0)
        engine.playNote (mouseNote, false);

    mouseNote = note;

    if (mouseNote >= 0)
        engine.playNote (mouseNote, true);
}

juce::Rectangle<float> PianoComponent::keyBounds (int note) const
{
    const float whiteWidth = (float) getWidth() / numWhiteKeys;
    const juce::Rectangle white ((float) whiteKeysBelow (note) * whiteWidth, 0.0f, whiteWidth, (float) getHeight());

    if (! isBlack (note))
        return white;

    const float width = whiteWidth * blackKeyScale;
    // A black key is centred on the border between its white neighbours. In a width of 720 a white
    // key takes 20; note 61 has 15 white keys below it, so its 12.4 wide key is centred on x =
    // 300.
    return { white.getX() - width / 2, 0.0f, width, white.getHeight() * blackKeyScale };
}

int PianoComponent::noteAt (juce::Point<float> point) const
{
    // Black keys are tried first because they lie over the white ones, the reverse of the painting
    // order.
    for (const bool black : { true, false })
        for (int note = lowestNote; note <= highestNote; ++note)
            if (isBlack (note) == black && keyBounds (note).contains (point))
                return note;

    return -1;
}

void PianoComponent::paint (juce::Graphics& g)
{
    for (const bool black : { false, true })
        for (int note = lowestNote; note <= highestNote; ++note)
            if (isBlack (note) == black)
                paintKey (g, note);
}

void PianoComponent::paintKey (juce::Graphics& g, int note) const
{
    auto bounds = keyBounds (note);
    const auto index = (std::size_t) note;

    // The user's notes come from the engine's meters and not from the input state kept here.
    g.setColour (keyColour (note, engine.meters.notes[index] != 0, partnerNotes[index] != 0));
    g.fillRoundedRectangle (bounds.reduced (0.8f, 1.0f), 3.0f);

    if (note % 12 == 0)
    {
        g.setColour (juce::Colour (0xff526171));
        g.setFont (10.0f);
        g.drawFittedText (pitchName (note, true), bounds.removeFromBottom (19.0f).toNearestInt(),
                          juce::Justification::centred, 1, 0.5f);
    }
}

void PianoComponent::mouseDown (const juce::MouseEvent& event)
{
    setMouseNote (noteAt (event.position));
}

void PianoComponent::mouseDrag (const juce::MouseEvent& event)
{
    setMouseNote (noteAt (event.position));
}

void PianoComponent::mouseUp (const juce::MouseEvent&)
{
    setMouseNote (-1);
}

// Plays nothing. It claims the playing keys, so that they do not travel on to parent components;
// keyStateChanged does the playing.
bool PianoComponent::keyPressed (const juce::KeyPress& key)
{
    for (const auto layout : { latinKeys, russianKeys })
        for (const auto character : layout)
            if (types (key, character))
                return true;

    return false;
}

bool PianoComponent::keyStateChanged (bool)
{
    // The call does not say which key changed, so the states of all of them are read afresh.
    std::array<bool, numComputerKeys> states {};

    for (std::size_t key = 0; key < numComputerKeys; ++key)
        states[key] = platform::isCharacterKeyDown (latinKeys[key], russianKeys[key]);

    return setComputerKeys (states);
}

void PianoComponent::focusLost (FocusChangeType)
{
    // Key releases may go to another component from now on, so the held notes are ended here.
    releaseAllNotes();
}
} // namespace corvane
