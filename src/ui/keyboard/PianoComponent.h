#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <span>

namespace corvane
{
class AudioEngine;

/** The five-octave on-screen keyboard. It plays the engine's MIDI sound from the mouse and from two rows of computer
    keys, under a Latin or a Russian layout, and colours the notes that the user and a partner hold.
    It has no timer: the owner repaints it when held notes change. Message thread only. */
class PianoComponent : public juce::Component
{
public:
    static constexpr std::size_t numComputerKeys = 17;

    /** The engine must outlive the keyboard. */
    explicit PianoComponent (AudioEngine&);
    ~PianoComponent() override;

    /** The notes that the chosen partner holds (non-zero), by MIDI note; written by the owner. */
    std::array<std::uint8_t, 128> partnerNotes {};

    /** Ends the note under the mouse and those of the computer keys, so that none hangs. */
    void releaseAllNotes();

    /** Takes the up/down states of the computer keys, lowest note first. True when any of them changed. */
    bool setComputerKeys (std::span<const bool, numComputerKeys> states);

    /** The MIDI note of the key under a point, or -1. */
    int noteAt (juce::Point<float>) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;

private:
    juce::Rectangle<float> keyBounds (int note) const;
    void paintKey (juce::Graphics&, int note) const;
    void setMouseNote (int note);

    AudioEngine& engine;
    int mouseNote = -1;
    std::array<bool, numComputerKeys> keyDown {};
};
} // namespace corvane
