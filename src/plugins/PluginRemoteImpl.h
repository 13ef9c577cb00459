#pragma once

#include "core/SteadyClock.h"
#include "plugins/PluginAudioExchange.h"
#include "plugins/PluginHostChannel.h"
#include "plugins/PluginRemote.h"
#include "plugins/PluginRequestQueue.h"

namespace corvane
{

/** The supervisor: the one thread that starts, commands, watches and ends the hosts of a PluginRemote.

    The audio thread reaches the host only inside `exchangeAudio`, and only while `active` is set. Whatever changes
    the host first calls `stopAudio`, which clears the flag and waits for that thread to leave. */
class PluginRemote::Impl final : private juce::Thread
{
public:
    /** What the engine last asked for. The serial tells a preparation whether it has been overtaken. */
    struct AudioWish
    {
        bool wanted = false;
        double rate = PluginHostBlock::initialSampleRate;
        int blockSize = 512;
        std::uint64_t serial = 0;
    };

    /** All that it takes to describe the plug-in, or to bring it back in another host. */
    struct Plugin
    {
        juce::PluginDescription description;
        bool instrument = false;
        juce::MemoryBlock savedState;
        PluginHostReply reply;
    };

    Impl (PluginRemote& owner, const juce::File& hostExecutable);
    ~Impl() override;

    // Any thread but the audio thread

    /** An exception from the job costs the host its life, but not the program. */
    std::future<juce::String> post (PluginRequestQueue::Job);
    /** Both stop the exchange at once. */
    AudioWish wishAudio (double rate, int blockSize);
    void wishSilence();

    // Audio thread

    /** False, with the buffer untouched, while no host is ready. */
    bool exchangeAudio (juce::AudioBuffer<float>&, const juce::MidiBuffer&) noexcept;

    // The requests' bodies, on the supervisor thread. A text is the reason of a failure.

    juce::String load (const juce::PluginDescription&, bool instrument, const juce::MemoryBlock& state);
    juce::String prepare (const AudioWish&);
    juce::String release();
    juce::String snapshot();
    juce::String program (int index);
    juce::String editor (bool show);
    juce::String restart();
    juce::String clear();

    PluginRequestQueue requests;

    /** Guards the two records below. Never held while waiting for a host. */
    mutable std::mutex stateLock;
    Plugin plugin;
    PluginHostDiagnostics diagnostics;

private:
    void run() override;
    void supervise();
    bool hasStalled();

    AudioWish currentWish();

    // Each takes over more of the answer than the one before. False means that the host has been torn down.
    bool command (PluginHostCommand);
    bool commandWithReply (PluginHostCommand);
    bool commandWithState (PluginHostCommand);
    void adopt (const PluginHostReply&);

    void stopAudio();
    void fail (PluginFailure, std::optional<PluginHostEvent> = std::nullopt);
    void closeHost();
    void recordExit (PluginHostChannel&, PluginFailure, PluginHostEvent);

    PluginRemote& owner;
    const juce::File hostExecutable;
    const std::function<bool()> isCancelled = [this] { return requests.isCancelled(); };
    std::unique_ptr<PluginHostChannel> channel;

    /** Also held to set `active`, so that a preparation cannot undo a later request's clearing it. */
    std::mutex wishLock;
    AudioWish wish;

    PluginAudioExchange exchange;
    std::atomic<int> audioUsers { 0 };
    std::atomic<std::int64_t> blocksSent { 0 };

    std::int64_t processedSeen = 0;
    bool wasAwaitingBlocks = false;
    SteadyClock::time_point lastProgress;
};

} // namespace corvane
