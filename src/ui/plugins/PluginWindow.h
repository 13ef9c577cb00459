#pragma once

#include "ui/SecondaryWindow.h"
#include "ui/plugins/PluginScan.h"

namespace corvane
{

class AudioEngine;

/** Lets the user find plug-ins and put one on each source, and keeps their sounds in the "plugins" folder beside
    the settings file. Message thread only.

    Its destructor finishes the running operation and, when audio is stopped, stores the plug-ins' states, so the
    engine and the settings must outlive it. */
class PluginWindow : public SecondaryWindow
{
public:
    PluginWindow (juce::LookAndFeel&, AudioEngine&, juce::PropertiesFile& settings, PluginScanOptions = {});
    ~PluginWindow() override;

    /** 0 is the voice effect, 1 the instrument effect, 2 the MIDI instrument. */
    void selectSource (int source);

    /** Stores the plug-ins' states once their hosts have handed them over. Call it after stopping audio. */
    void scheduleStateSave();

private:
    class Content;
    Content& content();
};

} // namespace corvane
