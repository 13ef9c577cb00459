#pragma once

#include "host/PluginAudioThread.h"

namespace corvane
{

/** The host's side of the command channel. Its thread only waits for the command event; the commands themselves
    run on the message thread, which is where plug-ins expect to be loaded, prepared and shown.
    Made and destroyed on the message thread. The block and the events must outlive it. */
class PluginService final : private juce::AsyncUpdater, private juce::Thread
{
public:
    PluginService (PluginHostBlock&, platform::SharedEvent& audioEvent, platform::SharedEvent& commandEvent);
    ~PluginService() override;

private:
    void run() override;
    void handleAsyncUpdate() override;

    PluginHostStatus carryOut (PluginHostCommand);
    PluginHostStatus load();
    PluginHostStatus prepare();
    PluginHostStatus selectProgram();
    PluginHostStatus writeReply();
    PluginHostStatus writeReplyAndState();

    bool isAudioRunning() const noexcept { return audioThread != nullptr; }
    void stopAudio() { audioThread.reset(); }

    PluginHostBlock& block;
    platform::SharedEvent& audioEvent;
    platform::SharedEvent& commandEvent;
    std::int32_t lastSequence = 0;

    PluginSlot slot { true };
    std::unique_ptr<PluginAudioThread> audioThread;
};

} // namespace corvane
