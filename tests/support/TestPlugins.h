#pragma once

#include "plugins/bundles/TestEffectSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Real VST3 bundles, built from tests/plugins/bundles. A test program that uses them DEPENDS on `test_plugins`,
    which also puts CorvanePluginHost beside it, where a PluginSlot looks for it. */
namespace corvane::test
{

/** "TestEffect", "TestMonoEffect", "TestInstrument", or one of the two that fail as soon as they are opened:
    "CrashingModule" and "HangingModule". */
juce::File testBundle (const juce::String& name);

/** Stands in for the main program, as a scan child among other things. */
juce::File pluginTestDriver();

/** The first type in a bundle, found by a scan child. Throws when there is none. */
juce::PluginDescription describeBundle (const juce::File&);

/** Does what its state says: see TestEffectSettings. */
juce::PluginDescription testEffect();
juce::MemoryBlock testEffectState (const TestEffectSettings&);

/** Puts out the velocity (0..1) of the sounding note as a constant level. */
juce::PluginDescription testInstrument();

/** Paths by which the shared blocks of this process's hosts can be opened. */
std::vector<std::string> sharedBlockPaths();

/** Waits until every host of this process has returned all the blocks sent to it, or has failed.
    Called after each block, it makes a test independent of how fast the hosts get to run. */
void waitForPluginHosts();

} // namespace corvane::test
