#pragma once

#include "audio/synth/SynthChain.h"
#include "ui/plugins/PluginFolder.h"

/** The plug-in window's slow operations. They need audio to be stopped and touch nothing but the chain and the
    state files, so they can run off the message thread. Each returns an empty text, or the reason for the user. */
namespace corvane::pluginOperations
{

/** Stores the state that each loaded plug-in last captured. Quick enough for the message thread. */
juce::String saveStates (const SynthChain&, const PluginFolder&);

/** Has the plug-ins capture their states, and stores them. */
juce::String captureAndSaveStates (SynthChain&, const PluginFolder&);

/** Loads a plug-in with its stored sound. Like `remove`, it changes nothing unless the present sounds are stored. */
juce::String load (SynthChain&, const PluginFolder&, int source, const juce::PluginDescription&);
juce::String remove (SynthChain&, const PluginFolder&, int source);

} // namespace corvane::pluginOperations
