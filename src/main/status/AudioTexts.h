#pragma once

#include "audio/AudioEngine.h"

/*  What the main window says about the audio engine. */

namespace corvane
{

/** The format and the load, and for its tooltip the counters of the meeting's audio path. */
juce::String statisticsText (const AudioEngine&, bool inMeeting);
juce::String statisticsTooltip (const AudioEngine&);

/** For the button that offers the computer's sound, and for its tooltip. */
juce::String captureButtonText (const AudioEngine&);
juce::String captureStatusText (const AudioEngine&);

/** `source` is one of `SynthChain`'s. */
juce::String pluginButtonText (const SynthChain&, int source);

/** Empty while every plug-in works. */
juce::String pluginFaultText (const AudioEngine&);

juce::String midiSoundText (const AudioEngine&);

} // namespace corvane
