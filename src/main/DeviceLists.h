#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Filling the device lists. A choice that has disappeared stays listed and selected, so that nothing is replaced
    behind the user's back. None of this notifies the box's listeners. */

namespace corvane
{

/** In the input, MIDI, channel and microphone driver boxes id 1 means "none", and the real entries follow it. */
constexpr int noneId = 1, firstEntryId = 2;

/** Adds the names after the box's items and selects `wanted`, or `fallbackId` when that is empty. */
void addAndSelect (juce::ComboBox&, const juce::StringArray& names, const juce::String& wanted, int fallbackId);

/** Lists the channels after "none". A selection beyond them stays, as a disabled item. */
void fillChannelBox (juce::ComboBox&, const juce::StringArray& names, int selectedId);

/** The chosen entry of a box that begins with "none"; empty for that. */
juce::String chosenEntry (const juce::ComboBox&);

/** The chosen entry's index among the real entries; negative for "none". */
int chosenIndex (const juce::ComboBox&);

} // namespace corvane
