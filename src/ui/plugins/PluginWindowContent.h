#pragma once

#include "audio/AudioEngine.h"
#include "ui/plugins/PluginControls.h"
#include "ui/plugins/PluginWindow.h"

#include <future>

namespace corvane
{

/** What the plug-in window's controls do. Slow operations run one at a time as a control task on a worker thread;
    a timer collects their results and keeps the controls in step with the engine. */
class PluginWindow::Content final : public PluginControls, private juce::Timer
{
public:
    Content (AudioEngine&, juce::PropertiesFile&, PluginScanOptions);
    ~Content() override;

    void selectSource (int index);
    void scheduleStateSave();

private:
    using Operation = std::function<juce::String()>;
    /** Runs on the message thread after an operation that succeeded, and returns the message for the user. */
    using Completion = std::function<juce::String()>;

    int source() const { return std::clamp (sourceBox.getSelectedId() - 1, 0, SynthChain::sourceCount - 1); }
    /** The chosen source's slot; null when it holds no plug-in. */
    PluginSlot* loadedSlot() const;
    /** Neither running nor on its way: a start waits for its devices without holding up the window. */
    bool audioStopped() const { return ! engine.started() && ! engine.isStarting(); }
    bool isIdle() const { return audioStopped() && ! chain.busy(); }

    void startScan();
    void loadPlugin();
    void removePlugin();
    void saveSounds();
    void showEditor();
    void setBypass();
    void selectProgram();
    void restartPlugin();
    void setMidiSound (MidiSound);

    /** Does nothing while another control task is outstanding or the chain is busy. */
    void control (Operation, Completion);
    void collectControlTask();

    void refresh();
    void listPlugins();
    void listPrograms();
    void timerCallback() override;
    void updateEnablement();
    juce::String informationLine() const;

    AudioEngine& engine;
    SynthChain& chain;
    juce::PropertiesFile& settings;
    const PluginFolder folder;
    const PluginScanOptions scanOptions;

    juce::String status; ///< The last operation's message.
    juce::Array<juce::PluginDescription> listed;
    std::unique_ptr<PluginScan> scan;
    std::future<juce::String> controlTask;
    Completion completion;
    bool savePending = false;
};

} // namespace corvane
