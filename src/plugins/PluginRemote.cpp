/*
 * Turns the callers' operations into jobs for the supervisor thread. Load, clear and snapshot wait
 * for their job's result; prepare, release, program, editor and restart do not. Audio bypasses the
 * queue and goes straight to the exchange, while questions are answered from atomics or, under the
 * state lock, from the last known plug-in.
 */
#include "plugins/PluginRemote.h"

#include "platform/Folders.h"
#include "plugins/PluginRemoteImpl.h"

namespace corvane
{

juce::File PluginRemote::installedHost()
{
    return platform::programFolder().getChildFile ("CorvanePluginHost");
}

PluginRemote::PluginRemote (const juce::File& hostExecutable) : impl (std::make_unique<Impl> (*this, hostExecutable)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
PluginRemote::~PluginRemote() = default;

juce::String PluginRemote::load (const juce::PluginDescription& description, bool instrument,
                                 const juce::MemoryBlock& state)
{
    // Capturing by reference works only because get keeps the caller, and so the arguments, in
    // place until the job is done.
    return impl->post ([&] { return impl->load (description, instrument, state); }).get();
}

void PluginRemote::clear()
{
    impl->wishSilence();
    // Comes before the post, so that the clearing job is not among those given up.
    cancel();
    impl->post ([this] { return impl->clear(); }).wait();
}

void PluginRemote::restart()
{
    if (loaded())
        impl->post ([this] { return impl->restart(); });
}

void PluginRemote::cancel()
{
    impl->requests.cancelPending();
}

bool PluginRemote::busy() const noexcept
{
    return impl->requests.busy();
}

bool PluginRemote::waitIdle (int milliseconds)
{
    return impl->requests.waitIdle (std::chrono::milliseconds (milliseconds));
}

void PluginRemote::prepare (double rate, int blockSize)
{
    // The wish is made on the calling thread while the job is being built. The exchange thus stops
    // at once, and the job carries the serial that shows whether a later call has overtaken it.
    impl->post ([this, wish = impl->wishAudio (rate, blockSize)] { return impl->prepare (wish); });
}

void PluginRemote::release()
{
    impl->wishSilence();
    impl->post ([this] { return impl->release(); });
}

void PluginRemote::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Without a ready host the buffer still holds its input, which would otherwise pass through
    // unprocessed.
    if (! impl->exchangeAudio (buffer, midi))
        buffer.clear();
}

int PluginRemote::latency() const noexcept
{
    // The plug-in's own latency plus that of the exchange: with blocks of 512, each block of delay
    // adds 512 samples.
    return reportedLatency + PluginAudioExchange::delayInBlocks * preparedBlock;
}

bool PluginRemote::snapshot()
{
    // The text is the reason of a failure, so an empty one means success.
    return impl->post ([this] { return impl->snapshot(); }).get().isEmpty();
}

void PluginRemote::program (int index)
{
    impl->post ([this, index] { return impl->program (index); });
}

void PluginRemote::editor (bool show)
{
    impl->post ([this, show] { return impl->editor (show); });
}

juce::MemoryBlock PluginRemote::state() const
{
    // The returned copy is made before the lock is released, here and in the getters below.
    const std::scoped_lock lock (impl->stateLock);
    return impl->plugin.savedState;
}

int PluginRemote::programCount() const
{
    const std::scoped_lock lock (impl->stateLock);
    return impl->plugin.reply.programNames.size();
}

juce::String PluginRemote::programName (int index) const
{
    const std::scoped_lock lock (impl->stateLock);
    // An index out of range gives an empty string.
    return impl->plugin.reply.programNames[index];
}

int PluginRemote::currentProgram() const
{
    const std::scoped_lock lock (impl->stateLock);
    return impl->plugin.reply.currentProgram;
}

juce::String PluginRemote::name() const
{
    const std::scoped_lock lock (impl->stateLock);
    return impl->plugin.reply.name;
}

juce::PluginDescription PluginRemote::description() const
{
    const std::scoped_lock lock (impl->stateLock);
    return impl->plugin.description;
}

PluginHostDiagnostics PluginRemote::diagnostics() const
{
    const std::scoped_lock lock (impl->stateLock);
    auto record = impl->diagnostics;
    // The audio thread counts these in atomics, without taking the lock, so they are added to the
    // copy here.
    record.lateBlocks = lateBlockCount;
    record.lateFrames = lateFrameCount;
    return record;
}

} // namespace corvane
